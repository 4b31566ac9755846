#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The Kestrelle developers
# Builds the fuzz preset and runs every fuzz target declared in fuzz/CMakeLists.txt (or only the
# targets named after SECONDS) for SECONDS seconds each (default 60), one after the other: first
# every seed once, whole (the committed seeds and the big generated ones), then libFuzzer over
# them. Prints one line per target with its runs and crashes, and exits non-zero when any target
# crashed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true

bash scripts/setup.sh
cmake --preset fuzz >/dev/null
mapfile -t targets < <(sed -n 's/^add_fuzz_target(\([A-Za-z0-9_]*\) .*/\1/p' fuzz/CMakeLists.txt)
[ $# -eq 0 ] || targets=("$@")
cmake --build --preset fuzz -j 2 --target "${targets[@]}" >/dev/null

out=build/fuzz/run
generated=build/fuzz/generated-seeds
python3 fuzz/make_seeds.py --large "$generated"
failed=0
for t in "${targets[@]}"; do
  bin=build/fuzz/fuzz/$t
  work=$out/$t
  rm -rf "$work/artifacts" && mkdir -p "$work/corpus" "$work/artifacts"
  seeds=()
  for dir in "fuzz/corpus/$t" "$generated/$t"; do
    [ -d "$dir" ] && seeds+=("$dir")
  done
  crashes=0

  # Every seed once at its full length: the fuzzing below cuts inputs to 64 KiB.
  mapfile -t files < <(find "${seeds[@]}" -type f 2>/dev/null | sort)
  if [ ${#files[@]} -gt 0 ] &&
    ! "$bin" -timeout=30 -rss_limit_mb=2048 -artifact_prefix="$work/artifacts/" "${files[@]}" \
      >"$work/seeds.log" 2>&1; then
    crashes=1
  fi

  # A generous per-input timeout: CI machines are shared, and a hang still never ends.
  if ! "$bin" -max_total_time="$seconds" -max_len=65536 -timeout=30 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
    "$work/corpus" "${seeds[@]}" >"$work/fuzz.log" 2>&1; then
    crashes=$((crashes + 1))
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/fuzz.log" | tail -n 1)
  [ -n "$runs" ] || runs=$(grep -o '^#[0-9]*' "$work/fuzz.log" | tail -n 1 | tr -d '#')
  printf '%-14s runs %-10s crashes %d  (%ss; log %s)\n' "$t" "${runs:-0}" "$crashes" "$seconds" \
    "$work/fuzz.log"
  [ "$crashes" -eq 0 ] || failed=1
done
exit "$failed"
