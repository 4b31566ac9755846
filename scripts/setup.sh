#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The Kestrelle developers
# Installs the Debian packages Kestrelle needs. Safe to run again: only what is missing is asked
# for.
#
#   scripts/setup.sh run    # building and running kestrelle and kestrelle-dock (scripts/run.sh)
#   scripts/setup.sh run-plank  # that, and Plank for KESTRELLE_DEMO_DOCK=plank scripts/run.sh
#   scripts/setup.sh run-gnome  # that, and GNOME Shell with Dash-to-Dock for
#                               # KESTRELLE_DEMO_DOCK=dash-to-dock scripts/run.sh
#   scripts/setup.sh package    # building the Debian packages and checking them (package.sh):
#                               # the build packages and Debian's tools, nothing of the tests
#   scripts/setup.sh        # that, and everything the tests, benchmarks, fuzzing and tools need
#   scripts/setup.sh test-gnome # the same without KDE Plasma and Cinnamon
set -euo pipefail
set_name="${1:-test}"

build_packages=(
  # build: the two programs
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libplist-dev
  # the translations: Qt's Linguist tools make the catalogues at build time (their CMake
  # functions and lupdate/lrelease)
  qt6-tools-dev qt6-l10n-tools
  # Plank as a second Dock host: its D-Bus interface and its GSettings
  libglib2.0-dev
  libxcb1-dev libxcb-xinput-dev libxcb-xfixes0-dev libxcb-shape0-dev
)
# the Debian packages: the hardening flags and the dependencies from the binaries (dpkg-dev), the
# manual pages made from --help, the PNG icons rendered from the SVG, and the checks a
# distribution runs on them
package_packages=(dpkg-dev help2man librsvg2-bin lintian appstream desktop-file-utils)
run_packages=(
  "${build_packages[@]}"
  # a private display for the run script: Xvfb with a compositor, xdpyinfo, the screenshot, a
  # font, and the pointer that brings in a Dock that hides itself; Xephyr, the demo's display as
  # a window on a desktop, and the demo's own session bus
  xvfb xcompmgr x11-utils imagemagick fonts-dejavu-core xdotool xserver-xephyr dbus-daemon
  # Qt's own catalogues: its dialogs' buttons in German beside Kestrelle's texts
  qt6-translations-l10n
)
# the demo of scripts/run.sh on the real Plank dock, on a private session bus
plank_packages=(plank dbus dbus-daemon dconf-gsettings-backend libglib2.0-bin)
# GNOME Shell with Dash-to-Dock as an X11 session on Xvfb (its GLX from Mesa's software renderer),
# on a private session bus and a second one standing in for the system bus, its settings in dconf;
# the accessibility bus it tells its dock's buttons on, and pyatspi that reads them for the scripts
# and the end-to-end tests; the AppIndicator extension for a tray icon on GNOME; XWayland, which
# the shell's headless Wayland session starts for X clients, and Qt's Wayland platform, which a
# GNOME desktop has and Kestrelle must not pick there; GNOME's settings daemon, whose XSETTINGS
# part hands X clients the scaling-factor as Xft.dpi (the scale-2 test on X11)
gnome_packages=(
  gnome-shell gnome-shell-extension-dashtodock gnome-shell-extension-appindicator xwayland
  qt6-wayland gnome-settings-daemon
  at-spi2-core dbus-daemon dconf-gsettings-backend libglib2.0-bin python3-pyatspi
  libgl1-mesa-dri gsettings-desktop-schemas
)
# KDE Plasma 5.27 (Debian 12) on Xvfb: plasmashell with its Icons-only Task Manager, kwin_x11,
# and kquitapp5, with which Kestrelle restarts plasmashell to put its panels on the accessibility
# bus; the end-to-end suite reads the panel with pyatspi like GNOME's dock, and sets the root
# window's AT_SPI_BUS with xprop
plasma_packages=(plasma-workspace plasma-desktop kwin-x11 libkf5dbusaddons-bin at-spi2-core
  python3-pyatspi x11-utils)
test_packages=(
  clang-format
  # tests and benchmarks; valgrind for scripts/profile-tick.sh
  libgtest-dev libgmock-dev libbenchmark-dev valgrind
  # fuzz targets: clang; its sanitizer and libFuzzer runtimes come in a package named by clang's
  # major version (libclang-rt-14-dev on Debian 12, -19- on 13), added below once clang is there
  clang
  # an XEmbed system tray for the end-to-end tests (xfce4-panel's, below, speaks
  # StatusNotifierItem over D-Bus); Debian's unstable suite no longer has it (see below)
  trayer
  # the soak test's driver
  python3
  # real sessions for the end-to-end tests and scripts/desktops.sh: window managers with their
  # panels (marco reads the mouse settings of MATE's settings daemon and aborts without them),
  # Xorg's dummy driver for two monitors, and the tools that drive them
  xfwm4 xfce4-panel openbox tint2 mutter marco mate-settings-daemon-common
  xserver-xorg-video-dummy xserver-xorg-core wmctrl x11-xserver-utils
)
# Cinnamon's shell (on muffin) and panel on Xvfb: lines in its grouped window list, the pinned
# apps sorted through the shell's Eval, and its tray
cinnamon_packages=(cinnamon muffin)

case "$set_name" in
  run) packages=("${run_packages[@]}") ;;
  package) packages=("${build_packages[@]}" "${package_packages[@]}") ;;
  run-plank) packages=("${run_packages[@]}" "${plank_packages[@]}") ;;
  run-gnome) packages=("${run_packages[@]}" "${gnome_packages[@]}") ;;
  test | all)
    packages=("${run_packages[@]}" "${plank_packages[@]}" "${gnome_packages[@]}"
      "${plasma_packages[@]}" "${cinnamon_packages[@]}" "${package_packages[@]}"
      "${test_packages[@]}")
    ;;
  # The test set without Plasma and Cinnamon, a gigabyte of packages: for a run of GNOME's and the
  # window managers' suites only (CI's Debian 13 stage).
  test-gnome)
    packages=("${run_packages[@]}" "${plank_packages[@]}" "${gnome_packages[@]}"
      "${package_packages[@]}" "${test_packages[@]}")
    ;;
  *) echo "usage: $0 [run|run-plank|run-gnome|package|test|test-gnome]" >&2; exit 2 ;;
esac

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done

# The runtimes of the clang that is (or is about to be) installed: the version the release's
# `clang` package depends on.
clang_runtimes() {
  local major
  if command -v clang >/dev/null; then
    major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
  else
    major=$(apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9]*\)$/\1/p' | head -n 1)
  fi
  [ -n "$major" ] && echo "libclang-rt-$major-dev"
}
needs_clang_runtimes=0
case "$set_name" in test | test-gnome | all) needs_clang_runtimes=1 ;; esac
if [ "$needs_clang_runtimes" = 1 ] && [ ${#missing[@]} -eq 0 ]; then
  runtimes=$(clang_runtimes) && installed "$runtimes" && exit 0
elif [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

# Another package manager (a fresh machine's unattended upgrades) may hold apt's or dpkg's locks
# for minutes. Wait for it rather than fail, up to this many seconds in all.
lock_wait="${KESTRELLE_APT_LOCK_WAIT:-600}"
deadline=$((SECONDS + lock_wait))
apt_locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock
  /var/cache/apt/archives/lock)

# The pid of a process holding one of those locks (-1 when the kernel does not say), empty when
# none is held. /proc/locks names every lock by its file's inode and needs no privilege.
lock_holder() {
  local inodes=() f
  for f in "${apt_locks[@]}"; do
    [ -e "$f" ] && inodes+=("$(stat -c %i "$f")")
  done
  [ ${#inodes[@]} -gt 0 ] || return 0
  awk -v list="${inodes[*]}" '
    BEGIN { n = split(list, a, " "); for (i = 1; i <= n; i++) want[a[i]] = 1 }
    $2 != "->" { split($6, id, ":"); if (id[3] in want) { print $5; exit } }' /proc/locks 2>/dev/null || true
}

wait_for_locks() {
  local pid said=""
  while pid="$(lock_holder)" && [ -n "$pid" ]; do
    if [ -z "$said" ]; then
      local who="pid $pid"
      [ "$pid" = "-1" ] && who="pid unknown"
      local name
      name="$(ps -o comm= -p "$pid" 2>/dev/null || true)"
      [ -z "$name" ] || who="$who, $name"
      echo "setup: waiting for another package manager ($who) to finish..." >&2
      said=1
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "setup: another package manager (pid $pid) still holds apt's lock after ${lock_wait} s; run this again once it is done" >&2
      return 1
    fi
    sleep 2
  done
}

# apt waits by itself for dpkg's lock taken in the meantime (DPkg::Lock::Timeout), but not for
# the package lists' lock that `update` takes: a run that failed while another holder appeared is
# tried again.
apt_get() {
  local status
  while :; do
    wait_for_locks || return 1
    status=0
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
      apt-get -o DPkg::Lock::Timeout=$((deadline > SECONDS ? deadline - SECONDS : 0)) "$@" || status=$?
    [ "$status" -ne 0 ] || return 0
    [ -n "$(lock_holder)" ] && [ "$SECONDS" -lt "$deadline" ] || return "$status"
  done
}

apt_get update -qq
if [ "$needs_clang_runtimes" = 1 ]; then
  runtimes=$(clang_runtimes) || { echo "setup: the release's clang package names no clang-N" >&2; exit 1; }
  installed "$runtimes" || missing+=("$runtimes")
fi
# Packages a newer release may have dropped: asked for only where the archive still has them, so
# that the unstable suite (scripts/debian-sid.sh) gets everything else; the tests that need them
# are not run there.
may_be_dropped=(trayer)
wanted=()
for p in "${missing[@]}"; do
  if [[ " ${may_be_dropped[*]} " == *" $p "* ]] &&
    ! apt-cache policy "$p" 2>/dev/null | grep -q 'Candidate: [^(]'; then
    echo "setup: this release has no $p; left out" >&2
    continue
  fi
  wanted+=("$p")
done
[ ${#wanted[@]} -eq 0 ] || apt_get install -y -qq --no-install-recommends "${wanted[@]}"
