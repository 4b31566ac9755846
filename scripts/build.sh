#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The Kestrelle developers
# Installs what is missing, then configures and builds one preset (default: dev).
#
#   scripts/build.sh [preset]   # everything the preset holds: programs, tests, benchmarks
#   scripts/build.sh run        # only kestrelle and kestrelle-dock, without the test packages
#
# The run preset is what a first look needs and nothing more: one unity build of the two
# programs, lightly optimised and without debug information, in build/run, so that a new
# machine gets from its clone to the running programs in a minute or two of compiling.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-dev}"
if [ "$preset" = run ]; then
  bash scripts/setup.sh run
else
  bash scripts/setup.sh test
fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
