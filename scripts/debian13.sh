#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The Kestrelle developers
# Builds and tests Kestrelle on Debian 13 (trixie) in a root of its own, made with debootstrap
# from the mirror the machine's own apt sources name.
#
#   bash scripts/debian13.sh [setup|build|test|e2e|run|shell]
#
#   setup  make the root if it is missing or half made, and install the test packages into it
#          with the project's own scripts/setup.sh
#   build  setup, then the dev preset (warnings are errors)
#   test   (default) build, then the unit, gui and integration tests, the Dash-to-Dock
#          end-to-end tests on the root's GNOME Shell, X11 and the headless Wayland session, and
#          scripts/run.sh up to its screenshot
#   e2e    build, then only the end-to-end tests of KESTRELLE_DEBIAN_E2E; none of them in the
#          checkout is said and is no failure (a suite that comes with another branch)
#   run    setup, then scripts/run.sh inside the root (its own run preset, its screenshot)
#   shell  setup, then a shell inside the root, the checkout at the same path
#
# Inside the root the checkout's build/ is the machine's build/debian13/ (KESTRELLE_DEBIAN13_BUILD,
# relative to the checkout), so that the root's presets (build/dev, build/run) never meet the
# machine's own.
#
# The root is kept (KESTRELLE_DEBIAN13_ROOT, default /var/cache/kestrelle/debian13) and reused
# by later runs. A root is only reused once its marker says debootstrap finished; one without it
# is removed and made again. The root's mounts live in a mount namespace of this script's own,
# so that several runs (and a run killed half way) leave nothing mounted on the machine.
# KESTRELLE_DEBIAN_SUITE (default trixie) names another suite for the same steps and
# KESTRELLE_DEBIAN_E2E the end-to-end tests to run (a ctest regular expression); see
# scripts/debian-sid.sh. KESTRELLE_DEBIAN13_SET is the set of scripts/setup.sh installed there
# (default test-gnome: CI's stage runs GNOME's suites only); KESTRELLE_DEBIAN13_PACKAGES names
# packages installed on top of the test
# set, and KESTRELLE_DEBIAN13_SEED a whole root of the same suite that a new root starts as a copy
# of rather than a debootstrap (scripts/debian13-desktops.sh: the desktops beside CI's root, which
# is never installed into).

# All of it in one block: bash reads the whole before it runs any, so a checkout that changes
# under a long run (a pull, an edit) cannot change what the run does next.
{
set -euo pipefail
cd "$(dirname "$0")/.."
checkout=$(pwd -P)
step="${1:-test}"
suite="${KESTRELLE_DEBIAN_SUITE:-trixie}"
root="${KESTRELLE_DEBIAN13_ROOT:-/var/cache/kestrelle/debian13}"
build_dir="${KESTRELLE_DEBIAN13_BUILD:-build/debian13}"
jobs="${KESTRELLE_JOBS:-$(nproc)}"
marker="$root/.kestrelle-root-complete"
e2e="${KESTRELLE_DEBIAN_E2E:-^DashToDock(Wayland)?E2E\$}"
# One line of names, whatever spaces and newlines the caller wrote between them.
extra_packages=$(tr -s '[:space:]' ' ' <<<"${KESTRELLE_DEBIAN13_PACKAGES:-}")
seed="${KESTRELLE_DEBIAN13_SEED:-}"
case "$step" in
  setup | build | test | e2e | run | shell) ;;
  *) echo "usage: $0 [setup|build|test|e2e|run|shell]" >&2; exit 2 ;;
esac
if [ "$(id -u)" -ne 0 ]; then
  keep=$(compgen -e | grep -E '^(KESTRELLE_.*|CI)$' | paste -sd, || true)
  exec sudo ${keep:+--preserve-env="$keep"} bash "$0" "$@"
fi

# The first Debian mirror of the machine's apt sources, deb822 (URIs:) or one-line (deb URI ...),
# skipping the security archive, which has no full suite.
host_mirror() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'tolower($1) == "uris:" { for (i = 2; i <= NF; i++) print $i }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z+]+:\/\//) { print $i; break } }' "$f"
  done
}

# A copy of a whole root, under the seed's own lock so that no install is half way in it.
copy_seed() {
  [ -n "$seed" ] && [ -f "$seed/.kestrelle-root-complete" ] || return 1
  echo "debian13: making $root as a copy of $seed" >&2
  (
    flock 8
    cp -a --reflink=auto --one-file-system "$seed" "$root.part"
  ) 8>"$seed.lock"
  mv "$root.part" "$root"
  date -u +%FT%TZ >"$marker"
}

make_root() {
  local mirror
  mirror=$(host_mirror | grep -v -- '-security' | grep -v -e '^cdrom:' -e '^file:' | head -n 1 || true)
  if [ -z "$mirror" ]; then
    echo "debian13: no Debian mirror in /etc/apt/sources.list or sources.list.d" >&2
    exit 1
  fi
  if ! command -v debootstrap >/dev/null; then
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends debootstrap
  fi
  echo "debian13: making a $suite root in $root from $mirror" >&2
  # A bind mount of the same disk (someone's checkout, bound in by hand) is not another file
  # system to rm: removing a root with anything mounted in it could delete what is bound there.
  if [ -e "$root" ] && awk -v r="$root" '$5 == r || index($5, r "/") == 1 { found = 1 } END { exit !found }' \
    /proc/self/mountinfo; then
    echo "debian13: $root is not whole but has mounts in it; unmount them, then run this again" >&2
    exit 1
  fi
  rm -rf --one-file-system "$root" "$root.part"
  mkdir -p "$(dirname "$root")"
  copy_seed && return 0
  debootstrap --variant=minbase "$suite" "$root" "$mirror"
  date -u +%FT%TZ >"$marker"
}

root_is_complete() {
  [ -f "$marker" ] && return 0
  # A root made by hand with the same debootstrap command has no marker: debootstrap removes its
  # own work folder only once it finished, so a root without it and with apt is whole.
  if [ -d "$root/usr/bin" ] && [ ! -e "$root/debootstrap" ] && [ -x "$root/usr/bin/apt-get" ] &&
    grep -qsw "$suite" "$root/etc/os-release"; then
    date -u +%FT%TZ >"$marker"
    return 0
  fi
  return 1
}

# Everything below runs in a mount namespace of its own: the binds vanish with it, whatever ends
# the script. The trap still unmounts them in order for a clean exit.
if [ -z "${KESTRELLE_DEBIAN13_NS:-}" ]; then
  exec env KESTRELLE_DEBIAN13_NS=1 unshare --mount --propagation private bash "$0" "$@"
fi

# Two runs at once (a developer's and CI's) must not make or install into the root together.
mkdir -p "$(dirname "$root")"
exec 9>"$root.lock"
flock 9
root_is_complete || make_root

mounted=()
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
}
trap unmount_all EXIT
bind() {
  mkdir -p "$root$2"
  mount --rbind "$1" "$root$2"
  mount --make-rslave "$root$2"
  mounted+=("$root$2")
}
mount -t proc proc "$root/proc" && mounted+=("$root/proc")
bind /sys /sys
bind /dev /dev
bind /dev/pts /dev/pts
mkdir -p /tmp/.X11-unix
bind /tmp/.X11-unix /tmp/.X11-unix
bind "$checkout" "$checkout"
mkdir -p "$checkout/$build_dir"
bind "$checkout/$build_dir" "$checkout/build"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# The unstable suite's Release file is valid for a week only; a mirror that serves a snapshot
# serves it expired. Its signature is still checked.
if [ "${KESTRELLE_DEBIAN_IGNORE_EXPIRY:-0}" = 1 ]; then
  echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99kestrelle-expiry"
fi
# Packages installed into the root must not start their services on the machine.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"

# The root gets a clean environment: the machine's own (its display, its buses, its Qt theme)
# has no meaning there. The project's KESTRELLE_ settings and CI pass through.
in_root() {
  local pass=() name
  for name in $(compgen -e); do
    case "$name" in KESTRELLE_* | CI) pass+=("$name=${!name}") ;; esac
  done
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM="${TERM:-dumb}" "${pass[@]}" bash -c "cd '$checkout' && $1"
}

# One line per step with its time, for the CI log's budget.
said=0
took() {
  echo "debian13: $1 in $((SECONDS - said)) s" >&2
  said=$SECONDS
}

in_root "bash scripts/setup.sh ${KESTRELLE_DEBIAN13_SET:-test-gnome}"
if [ -n "$extra_packages" ]; then
  in_root "apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends $extra_packages >/dev/null"
fi
took "root and packages ready"
# The lock is for making and installing only; building and testing may run side by side.
flock -u 9

case "$step" in
  setup) exit 0 ;;
  shell) in_root "exec bash -i"; exit ;;
  run) in_root "bash scripts/run.sh"; exit ;;
esac

in_root "cmake --preset dev >/dev/null && cmake --build --preset dev -j $jobs"
took "dev preset built"
[ "$step" = build ] && exit 0
if [ "$step" = e2e ] && ! in_root "ctest --preset dev -N -R '$e2e' | grep -q '^ *Test *#'"; then
  echo "debian13: no end-to-end test in this checkout matches $e2e; nothing run" >&2
  exit 0
fi

status=0
if [ "$step" = test ]; then
  in_root "ctest --preset dev -L 'unit|gui|integration' -j $jobs" || status=$?
  took "unit, gui and integration tests run"
fi
# On this release only the Dash-to-Dock suites, on its GNOME Shell: the rest of the end-to-end
# tests drive the same code through window managers that the main run covers.
# As in scripts/test.sh: a failed end-to-end test is run once more, and named when it then passes.
if ! in_root "ctest --preset dev -R '$e2e'"; then
  failed=$(sed -n 's/^[0-9]*:\(.*\)$/\1/p' \
    "$checkout/$build_dir/dev/Testing/Temporary/LastTestsFailed.log" | paste -sd' ' || true)
  if in_root "ctest --preset dev --rerun-failed"; then
    echo "debian13: e2e: failed once, passed when run again: ${failed}" >&2
  else
    status=1
  fi
fi
took "end-to-end tests run"
[ "$step" = e2e ] && exit $status
# What a new user does first: the run preset's build and its demo, up to the screenshot.
in_root "KESTRELLE_RUN_SECONDS=1 bash scripts/run.sh" || status=$?
took "scripts/run.sh run"
exit $status
}
