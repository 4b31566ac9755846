#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The Kestrelle developers
# Builds the Debian packages (kestrelle, and kestrelle-demo with the simulated Dock) and checks
# them as a distribution would: lintian (no error, and no warning its overrides do not explain),
# appstreamcli on the AppStream file and desktop-file-validate on the desktop entry. Prints each
# package's control fields and file list, and fails when a build, a check or a file is missing.
#
#   scripts/package.sh              # into build/package
#   KESTRELLE_PACKAGE_BUILD=DIR scripts/package.sh
#
# It installs only what building and checking the packages takes (setup.sh package), none of the
# tests' packages. The compiler flags are the distribution's own (dpkg-buildflags, with every
# hardening feature on); the binaries are stripped and the dependencies read from them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh package
build="${KESTRELLE_PACKAGE_BUILD:-build/package}"

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# CMake reads no CPPFLAGS: the preprocessor's share (_FORTIFY_SOURCE) goes with the compiler's.
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake --preset package -B "$build" -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_STRIP="$PWD/packaging/strip.sh" >/dev/null
cmake --build "$build" -j "${KESTRELLE_JOBS:-$(nproc)}"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
rm -f "$build"/kestrelle*.deb
(cd "$build" && cpack -G DEB >/dev/null)

status=0
for name in kestrelle kestrelle-demo; do
  deb=$(ls "$build"/"${name}"_*.deb)
  echo "== $deb"
  dpkg-deb --field "$deb" Package Version Architecture Installed-Size Depends Recommends
  dpkg-deb --contents "$deb" | awk '{ print "  " $6 ($7 ? " " $7 " " $8 : "") }'
  dpkg-deb --extract "$deb" "$stage/$name"
  # --fail-on warning: an override in the package is the only way a warning may stay.
  lintian --fail-on error,warning --tag-display-limit 0 "$deb" || status=1
done

root="$stage/kestrelle/usr"
for f in bin/kestrelle share/applications/org.kestrelle.Kestrelle.desktop \
  share/metainfo/org.kestrelle.Kestrelle.metainfo.xml share/man/man1/kestrelle.1.gz \
  share/icons/hicolor/scalable/apps/org.kestrelle.Kestrelle.svg \
  share/icons/hicolor/symbolic/apps/org.kestrelle.Kestrelle-symbolic.svg \
  share/icons/hicolor/{16x16,22x22,24x24,32x32,48x48,64x64,128x128,256x256}/apps/org.kestrelle.Kestrelle.png \
  share/doc/kestrelle/copyright share/doc/kestrelle/changelog.gz; do
  [ -e "$root/$f" ] || { echo "missing from kestrelle: /usr/$f" >&2; status=1; }
done
[ ! -e "$root/bin/kestrelle-dock" ] || { echo "kestrelle holds the simulated Dock" >&2; status=1; }
[ -e "$stage/kestrelle-demo/usr/bin/kestrelle-dock" ] ||
  { echo "missing from kestrelle-demo: /usr/bin/kestrelle-dock" >&2; status=1; }
desktop-file-validate "$root/share/applications/org.kestrelle.Kestrelle.desktop" || status=1
# The screenshots' addresses are where the project's site will serve docs/images; the project has
# no host yet, so they are checked for form and not fetched.
appstreamcli validate --no-net "$root/share/metainfo/org.kestrelle.Kestrelle.metainfo.xml" ||
  status=1
[ "$status" = 0 ] && echo "packages: $(ls "$build"/kestrelle*.deb | paste -sd' ')"
exit "$status"
