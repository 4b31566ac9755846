#!/usr/bin/env bash
# Installs the Debian packages Kestrelle needs. Safe to run again: only what is missing is asked
# for.
#
#   scripts/setup.sh run    # building and running kestrelle and kestrelle-dock (scripts/run.sh)
#   scripts/setup.sh run-plank  # that, and Plank for KESTRELLE_DEMO_DOCK=plank scripts/run.sh
#   scripts/setup.sh        # that, and everything the tests, benchmarks, fuzzing and tools need
set -euo pipefail
set_name="${1:-test}"

run_packages=(
  # build: the two programs
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libplist-dev
  # Plank as a second Dock host: its D-Bus interface and its GSettings
  libglib2.0-dev
  libxcb1-dev libxcb-xinput-dev libxcb-xfixes0-dev libxcb-shape0-dev
  # a private display for the run script: Xvfb with a compositor, xdpyinfo, the screenshot, a
  # font, and the pointer that brings in a Dock that hides itself
  xvfb xcompmgr x11-utils imagemagick fonts-dejavu-core xdotool
)
# the demo of scripts/run.sh on the real Plank dock, on a private session bus
plank_packages=(plank dbus dbus-daemon dconf-gsettings-backend libglib2.0-bin)
test_packages=(
  clang-format
  # tests and benchmarks; valgrind for scripts/profile-tick.sh
  libgtest-dev libgmock-dev libbenchmark-dev valgrind
  # fuzz targets: clang with its sanitizer and libFuzzer runtimes
  clang libclang-rt-14-dev
  # a system tray for the end-to-end tests
  trayer
  # the soak test's driver
  python3
  # real sessions for the end-to-end tests and scripts/desktops.sh: window managers with their
  # panels (marco reads the mouse settings of MATE's settings daemon and aborts without them),
  # Xorg's dummy driver for two monitors, and the tools that drive them
  xfwm4 xfce4-panel openbox tint2 mutter marco mate-settings-daemon-common
  xserver-xorg-video-dummy xserver-xorg-core wmctrl x11-xserver-utils
)

case "$set_name" in
  run) packages=("${run_packages[@]}") ;;
  run-plank) packages=("${run_packages[@]}" "${plank_packages[@]}") ;;
  test | all) packages=("${run_packages[@]}" "${plank_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|run-plank|test]" >&2; exit 2 ;;
esac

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
