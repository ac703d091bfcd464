#!/usr/bin/env bash
# Installs from Debian's archive whatever the build, the program and its tests need.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config clang libclang-rt-14-dev
  qt6-base-dev qt6-qpa-plugins libgl-dev fonts-dejavu-core libx11-dev libxkbcommon-dev
  libopenal-dev
  libespeak-ng-dev espeak-ng espeak-ng-data
  speech-dispatcher speech-dispatcher-espeak-ng
  libgtest-dev libgmock-dev libbenchmark-dev
  liblouis-data
  libbrlapi-dev brltty xbrlapi
  xvfb openbox xdotool x11-utils x11-xkb-utils sox
  yabasic bwbasic
  qt6-wayland sway xwayland x11-xserver-utils libwayland-dev wayland-protocols
  dpkg-dev desktop-file-utils appstream lintian man-db shared-mime-info xdg-utils
  dbus dbus-bin at-spi2-core python3-pyatspi gir1.2-atspi-2.0 python3-gi orca
  pipewire pipewire-pulse wireplumber pulseaudio-utils libpipewire-0.3-dev libpulse-dev libxtst-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
