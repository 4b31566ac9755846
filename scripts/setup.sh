#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Kestrelle needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libplist-dev
  # Plank as a second Dock host: its D-Bus interface and its GSettings
  libglib2.0-dev
  libxcb1-dev libxcb-xinput-dev libxcb-xfixes0-dev libxcb-shape0-dev
  # tests and benchmarks; valgrind for scripts/profile-tick.sh
  libgtest-dev libgmock-dev libbenchmark-dev valgrind
  # fuzz targets: clang with its sanitizer and libFuzzer runtimes
  clang libclang-rt-14-dev
  # a display for the run script and the end-to-end tests
  xvfb xcompmgr xdotool x11-utils imagemagick fonts-dejavu-core trayer
  # the real Plank dock on a private session bus for the end-to-end tests
  plank dbus dbus-daemon dconf-gsettings-backend libglib2.0-bin
  # the soak test's driver
  python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
