#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the ordinary build (and its
# Debian package), the same tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# and the fuzz targets for a bounded time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

# Every process the tests start carries this mark in its environment: none may outlive the
# tests. Any still running is named, ended, and fails the run.
run_mark="orvela-tests-$$-$RANDOM"
leftovers() {
  local found=0 environ pid
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    if { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qxF "ORVELA_TEST_RUN=$run_mark"; then
      echo "Left running by the tests: $pid $({ tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null)" >&2
      kill -KILL "$pid" 2>/dev/null || true
      found=1
    fi
  done
  return "$found"
}
# run_tests DIR: the tests of the build in DIR, then the check for what they left.
run_tests() {
  local status=0
  (cd "$1" && ORVELA_TEST_RUN=$run_mark ctest --output-on-failure -j2) || status=$?
  leftovers || status=1
  return "$status"
}

"$root/scripts/build.sh" "$root/build"
run_tests "$root/build"
# The Debian package a user installs (build/orvela_*.deb): the one the packaging tests
# built and tried, not a second build of it.
cp "$root"/build/package-test/orvela_*.deb "$root/build/"
(cd "$root/build" && ls orvela_*.deb)

# The benchmarks are run by hand from the ordinary build: the sanitizer build leaves them out.
"$root/scripts/build.sh" "$root/build-asan" -DORVELA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DORVELA_BENCHMARKS=OFF
run_tests "$root/build-asan"

CXX=clang++ "$root/scripts/build.sh" "$root/build-fuzz" -DORVELA_FUZZ=ON
# One fuzzer a core at a time; each still runs for its whole time.
fuzz_one() {
  local fuzzer=$1 name work status=0
  name=$(basename "$fuzzer" _fuzz)
  work=$(mktemp -d)
  cp -r "$root/tests/fuzz/corpus/$name/." "$work/"
  "$fuzzer" -max_total_time="${ORVELA_FUZZ_SECONDS:-30}" -print_final_stats=0 "$work" >"$work.log" 2>&1 || status=$?
  # At once, so that the reports of fuzzers running side by side do not interleave.
  echo "Fuzzed $name for ${ORVELA_FUZZ_SECONDS:-30} s
$(if [ "$status" -eq 0 ]; then tail -n 2 "$work.log"; else tail -n 40 "$work.log"; fi)"
  rm -rf "$work" "$work.log"
  return "$status"
}
fuzzing=()
fuzz_failed=0
for fuzzer in "$root"/build-fuzz/tests/fuzz/*_fuzz; do
  fuzz_one "$fuzzer" &
  fuzzing+=($!)
  if [ "${#fuzzing[@]}" -ge "$(nproc)" ]; then
    wait "${fuzzing[0]}" || fuzz_failed=1
    fuzzing=("${fuzzing[@]:1}")
  fi
done
for pid in "${fuzzing[@]}"; do wait "$pid" || fuzz_failed=1; done
[ "$fuzz_failed" -eq 0 ] || { echo "A fuzzer found a fault (above)." >&2; exit 1; }
echo "All tests passed."
