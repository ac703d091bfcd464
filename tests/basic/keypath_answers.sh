#!/bin/sh
# Rewrites tests/basic/keypath_answers.txt after the key-path corpus changed: builds the
# key-path fuzz target's replay in the given build folder (a Ninja build of this tree),
# builds keypath_answers.cpp with the replay's own compile and link commands in place of
# the target's and its replay main, and runs it over the corpus.
#   tests/basic/keypath_answers.sh build
set -eu
build=$(cd "${1:?usage: keypath_answers.sh <build folder>}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../.." && pwd)
cmake --build "$build" --target keypath_fuzz_replay

cd "$build"
objects=tests/fuzz/CMakeFiles/keypath_fuzz_replay.dir
commands=$(ninja -t commands keypath_fuzz_replay)
compile=$(printf '%s\n' "$commands" | grep -F -- "-c $source/tests/fuzz/keypath_fuzz.cpp")
link=$(printf '%s\n' "$commands" | grep -F -- "-o tests/fuzz/keypath_fuzz_replay ")
object=$objects/keypath_answers.cpp.o
program=tests/basic/keypath_answers
mkdir -p tests/basic

# -c <source> and -o <object> of the target's compile; its depfile flags go.
eval "$(printf '%s\n' "$compile" |
    sed -e "s|-c $source/tests/fuzz/keypath_fuzz.cpp|-c $here/keypath_answers.cpp|" \
        -e "s|-o $objects/keypath_fuzz.cpp.o|-o $object|" \
        -e 's|-MD -MT [^ ]* -MF [^ ]*||')"
eval "$(printf '%s\n' "$link" |
    sed -e "s|$objects/keypath_fuzz.cpp.o|$object|" \
        -e "s|$objects/replay_main.cpp.o||" \
        -e "s|-o tests/fuzz/keypath_fuzz_replay |-o $program |")"

"./$program" "$source/tests/fuzz/corpus/keypath" > "$here/keypath_answers.txt"
echo "wrote $here/keypath_answers.txt"
