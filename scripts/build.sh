#!/usr/bin/env bash
# Installs what is missing, then configures and builds one preset (default: dev).
#
#   scripts/build.sh [preset]        # everything: programs, tests, benchmarks
#   scripts/build.sh [preset] run    # only kestrelle and kestrelle-dock, without the test packages
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-dev}"
what="${2:-all}"
if [ "$what" = run ]; then
  bash scripts/setup.sh run
  # Tests and benchmarks are left out of the configuration, so neither GoogleTest nor Benchmark
  # has to be installed; the next build of everything turns them on again.
  cmake --preset "$preset" -DKESTRELLE_TESTS=OFF -DKESTRELLE_BENCH=OFF >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)" --target kestrelle kestrelle-dock
else
  bash scripts/setup.sh test
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
fi
