#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The Kestrelle developers
# Builds the Debian packages in a clean root of each Debian release given (default: bookworm and
# trixie, Debian 12 and 13), installs them there and runs the programs: what a distribution's
# builder does. Each root is a minimal debootstrap of its own (made once, under
# /var/cache/kestrelle/pkg-SUITE), holding nothing but what scripts/package.sh installs to build;
# the check fails when a package of the tests is found in it.
#
#   sudo bash scripts/package-check.sh [SUITE...]
#   KESTRELLE_SOURCE=DIR ...   # build that source tree instead of this checkout's files
#
# The root's mirror is the host's own (its apt sources). Takes minutes per release; not part of
# scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "package-check: run it as root (debootstrap, chroot)" >&2; exit 2; }
suites=("$@")
[ ${#suites[@]} -gt 0 ] || suites=(bookworm trixie)
source_dir="${KESTRELLE_SOURCE:-$PWD}"

# The host's Debian mirror, from its deb822 or one-line sources.
mirror=$(awk '/^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" { print $2; exit }' /etc/apt/sources.list 2>/dev/null || true)
[ -n "$mirror" ] || { echo "package-check: no Debian mirror in the host's apt sources" >&2; exit 1; }

mounted=()
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
  mounted=()
}
trap unmount_all EXIT INT TERM

bind() {
  mkdir -p "$2"
  mount --bind "$1" "$2"
  mounted+=("$2")
}

status=0
for suite in "${suites[@]}"; do
  root=/var/cache/kestrelle/pkg-$suite
  echo "== $suite in $root"
  if [ ! -x "$root/usr/bin/apt-get" ]; then
    debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$root.debootstrap.log" 2>&1 || {
      echo "debootstrap of $suite failed: $root.debootstrap.log" >&2
      status=1
      continue
    }
  fi
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  # A fresh copy of the sources each time, without any build of the checkout.
  rm -rf "$root/src/kestrelle"
  mkdir -p "$root/src/kestrelle"
  (cd "$source_dir" && git ls-files -co --exclude-standard -z | tar --null -T - -cf -) |
    tar -x -C "$root/src/kestrelle"
  for fs in proc sys dev dev/pts; do bind "/$fs" "$root/$fs"; done
  # The test packages are looked for before and after the build: neither may hold one.
  check='
    set -euo pipefail
    cd /src/kestrelle
    tests=$(dpkg-query -W -f="\${binary:Package} \${Status}\n" libgtest-dev libgmock-dev \
      googletest libbenchmark-dev valgrind clang 2>/dev/null | grep " installed$" || true)
    [ -z "$tests" ] || { echo "test packages in the root: $tests" >&2; exit 1; }
    KESTRELLE_JOBS=${KESTRELLE_JOBS:-6} bash scripts/package.sh
    tests=$(dpkg-query -W -f="\${binary:Package} \${Status}\n" libgtest-dev libgmock-dev \
      googletest libbenchmark-dev valgrind clang 2>/dev/null | grep " installed$" || true)
    [ -z "$tests" ] || { echo "the build installed test packages: $tests" >&2; exit 1; }
    # A release build configures without GoogleTest too.
    cmake --preset release -B /tmp/release-check >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ./build/package/kestrelle_*.deb \
      ./build/package/kestrelle-demo_*.deb >/dev/null
    echo "installed: $(dpkg-query -W -f="\${Package} \${Version}  " kestrelle kestrelle-demo)"
    kestrelle --version
    kestrelle --help | head -n 3
    kestrelle-dock --version
    man -w kestrelle >/dev/null 2>&1 || test -e /usr/share/man/man1/kestrelle.1.gz
    code=0; env -u DISPLAY kestrelle 2>/tmp/no-display || code=$?
    echo "without a display: status $code, $(cat /tmp/no-display)"
    [ "$code" = 1 ]
  '
  if ! chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    LANG=C.UTF-8 bash -c "$check" 2>&1 | sed "s/^/  [$suite] /"; then
    echo "== $suite: FAILED" >&2
    status=1
  else
    echo "== $suite: packages built, installed and run"
  fi
  unmount_all
done
exit "$status"
