#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The Kestrelle developers
# Soak test: runs the real kestrelle and kestrelle-dock on their own Xvfb for MINUTES minutes of
# random Dock restarts, stops, kills, preference rewrites, trust changes and idle socket clients,
# checking after each step that the line windows follow the Dock. Prints one summary line and
# exits non-zero on a crash or a mismatch that does not recover. KESTRELLE_SOAK_SEED repeats a run.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes="${1:?usage: scripts/soak.sh MINUTES}"

bash scripts/setup.sh
if [ ! -x build/dev/kestrelle ] || [ ! -x build/dev/kestrelle-dock ]; then
  cmake --preset dev >/dev/null
  cmake --build --preset dev -j2 --target kestrelle kestrelle-dock
fi
source scripts/lib/desktop.sh
desktop_start --compositor
KESTRELLE_SOAK_DISPLAY=$DISPLAY python3 scripts/soak.py "$minutes" build/dev
