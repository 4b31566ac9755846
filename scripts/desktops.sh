#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The Kestrelle developers
# Kestrelle on Plank in every real session the end-to-end rig can start: xfwm4 with and without
# its compositor (xfce4-panel), openbox with tint2, mutter and marco, each on a display and
# session bus of its own; then two monitors on Xorg's dummy driver. CI runs only the sessions that
# catch the most (xfwm4 with its compositor, openbox); this runs the whole matrix and copies each
# session's screenshots into OUTDIR (default: build/dev/screenshots only).
#
#   bash scripts/desktops.sh [OUTDIR]
set -euo pipefail
cd "$(dirname "$0")/.."
unset QT_QPA_PLATFORMTHEME

bash scripts/setup.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)" --target e2e_tests kestrelle kestrelle-dock >/dev/null
status=0
# One process per test (ctest): GLib fixes the dconf database of a process at its first use.
KESTRELLE_E2E_ALL_SESSIONS=1 ctest --test-dir build/dev -R 'DesktopsE2E|TwoMonitors' \
  --output-on-failure || status=$?
if [ $# -ge 1 ]; then
  mkdir -p "$1"
  cp build/dev/screenshots/{xfwm4,openbox,mutter,marco,two-monitors}*.png "$1"/ 2>/dev/null || true
fi
exit $status
