#!/usr/bin/env bash
# Sets up, builds and runs every test: unit, gui and end-to-end in the developer build, a one-minute
# soak of the real programs, the package and the tour; then the unit and integration tests again
# under AddressSanitizer and UBSan, and every fuzz target for 10 seconds. Both come from the one
# clang build of the fuzz preset, which instruments every library with the sanitizers: a second
# sanitizer build (the asan preset, gcc) would cost CI minutes and find the same. Last, the build
# and the tests that tell Debian 13 apart, in a Debian 13 root (scripts/debian13.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
unset QT_QPA_PLATFORMTHEME

# No include runs up a layer or closes a loop (docs/architecture.md); it takes a second, so first.
bash scripts/layers.sh

bash scripts/build.sh dev
ctest --preset dev -L 'unit|gui|integration' -j "$(nproc)"
# The end-to-end tests drive real desktops (GNOME Shell, window managers, panels) that now and then
# fail to come up on a loaded machine. A test that fails is run once more on its own: it passes
# only if it then passes, and the first failure stays in the log above, named again at the end.
if ! ctest --preset dev -L e2e --output-on-failure; then
  failed=$(sed -n 's/^[0-9]*:\(.*\)$/\1/p' build/dev/Testing/Temporary/LastTestsFailed.log | paste -sd' ')
  ctest --preset dev --rerun-failed --output-on-failure
  echo "e2e: failed once, passed when run again: ${failed}" >&2
fi
bash scripts/soak.sh 1
# The tour in pictures doubles as a smoke test of everything a user meets.
bash scripts/tour.sh "$(mktemp -d)"
# The Debian packages (a unity build, as the run preset's), checked by lintian, appstreamcli and
# desktop-file-validate.
bash scripts/package.sh

bash scripts/build.sh fuzz
ctest --preset fuzz -j "$(nproc)"

bash scripts/fuzz.sh 10

# The same source on Debian 13 (gcc 14, Qt 6.8, libplist 2.6, Benchmark 1.9, GNOME 48) in a root
# of its own, kept on the machine and made on a new one: the dev build with warnings as errors,
# the unit, gui and integration tests, and the Dash-to-Dock end-to-end suites on X11 and Wayland.
bash scripts/debian13.sh test
