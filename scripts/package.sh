#!/usr/bin/env bash
# Installs a build into a temporary prefix and builds the Debian package from it; prints what was
# installed and the package's control data. Fails when either step fails or a file is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
bash scripts/build.sh "$preset" >/dev/null
build="build/$preset"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" | sed -n 's/^-- Installing: //p'
for f in bin/kestrelle bin/kestrelle-dock share/applications/kestrelle.desktop \
         share/icons/hicolor/scalable/apps/kestrelle.svg; do
  [ -e "$prefix/$f" ] || { echo "missing from the install: $f" >&2; exit 1; }
done
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/kestrelle_*.deb)
dpkg-deb --info "$deb" | grep -E '^ (Package|Version|Depends):'
echo "package: $deb"
