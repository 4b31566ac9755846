#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The Kestrelle developers
# Where an unchanged refresh tick spends its instructions: runs refresh_bench's unchanged tick
# under callgrind (release build, a live kestrelle-dock with 20 items) and prints the heaviest
# functions, inclusive, with their instructions per tick.
#
#   scripts/profile-tick.sh [entries]     # default 25
set -euo pipefail
cd "$(dirname "$0")/.."
entries="${1:-25}"
bash scripts/setup.sh >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release -j2 --target refresh_bench >/dev/null
out=$(mktemp /tmp/kestrelle-tick.XXXXXX.callgrind)
trap 'rm -f "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out" \
  --toggle-collect='kestrelle::AppController::refresh()' \
  build/release/bench/refresh_bench --benchmark_filter=UnchangedRefreshTick \
  --benchmark_min_time=0.5 >/dev/null 2>&1
ticks=$(callgrind_annotate --tree=caller "$out" 2>/dev/null |
  sed -n 's/.*< .*BM_UnchangedRefreshTick.*(\([0-9]*\)x).*/\1/p' | head -1)
echo "instructions per unchanged tick, inclusive ($ticks ticks profiled):"
callgrind_annotate --inclusive=yes "$out" 2>/dev/null |
  grep -E '^ *[0-9,]+ \(' | grep -vE 'libc-start|below main|libbenchmark|BM_|main \[|0x0' |
  head -n "$entries" |
  sed -E 's/^ *([0-9,]+) \( *[0-9.]+%\) +(\?\?\?:)?/\1 /; s/ \[[^]]*\]$//' |
  awk -v t="$ticks" '{ n = $1; gsub(",", "", n); $1 = "";
    printf "%10.0f %s\n", n / t, substr($0, 1, 110) }'
