#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The Kestrelle developers
# A tour of Kestrelle in pictures: builds the developer build, then starts a private Xvfb with
# xcompmgr and the real kestrelle-dock and kestrelle in a temporary folder, drives them with
# xdotool through every feature a user meets, then does the same with kestrelle on the real Plank,
# on GNOME Shell with Dash-to-Dock, on Cinnamon's panel and on KDE Plasma (each on a display and
# buses of its own, each shell started once for all its steps), and writes one cropped screenshot
# per step with a caption beside it (NN-name.png, NN-name.txt) into OUTDIR. Fails, naming the step,
# when a step does not show what it should. KESTRELLE_TOUR_STEPS=plank, =dash-to-dock, =cinnamon or
# =plasma runs that Dock's steps alone.
#
#   bash scripts/tour.sh OUTDIR
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: bash scripts/tour.sh OUTDIR" >&2
  exit 2
fi
out=$(mkdir -p "$1" && cd "$1" && pwd)
cd "$(dirname "$0")/.."
unset QT_QPA_PLATFORMTHEME

bash scripts/setup.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)" --target kestrelle-tour >/dev/null
build/dev/tests/kestrelle-tour "$out"
