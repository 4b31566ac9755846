#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The Kestrelle developers
# Two builds side by side in one run: BEFORE (any commit) is checked out into a temporary git
# worktree, built with the release preset beside this checkout's own release build (or AFTER's,
# checked out the same way), and every figure is then measured for the two in turn, before, after,
# before, after …, so that whatever else loads the machine falls on both alike. Prints one table:
# each figure's median with its min–max over all runs (the reaction benches' rounds pooled), and
# the change from before to after (lower is better for every figure). About 6 minutes a run, half
# an hour with the defaults; not for CI.
#
#   scripts/bench-pair.sh BEFORE [AFTER]   # AFTER: this checkout as it stands, uncommitted work too
#   PAIR_RUNS=5 scripts/bench-pair.sh …    # runs of each figure for each build (default 5)
#   PAIR_FIGURES="tick plank" scripts/bench-pair.sh …   # some of: tick plank dash-to-dock
#                                          # idle-plank idle-dash-to-dock (default all)
#   IDLE_SECONDS=15 scripts/bench-pair.sh …    # each idle measurement (default 30, as idle-cost.sh)
#   PAIR_PLANK_ROUNDS=15 PAIR_DTD_ROUNDS=4 scripts/bench-pair.sh …   # the reaction benches' rounds
#   PAIR_JOBS=6 scripts/bench-pair.sh …    # build jobs (default half the processors)
#
# The figures, each from the entry point that measures it alone:
# - the unchanged refresh tick: bench/refresh_bench (UnchangedRefreshTick and
#   TickOverBareRoundTrips) against the simulated Dock: its time, its accessibility requests, its
#   window operations, and its CPU over that of as many bare round trips;
# - Plank's reaction: bench/plank_reaction_bench_x11 (a launcher added and removed, to the lines'
#   new frames);
# - Dash-to-Dock's reaction: bench/dash_to_dock_reaction_bench_x11 (pins and icon sizes), with the
#   dock's own time to rest as it measures it with Kestrelle stopped: the same for both builds but
#   for the machine, so it shows how much of a change is load;
# - idle beside Plank (with xcompmgr) and beside Dash-to-Dock: scripts/idle-cost.sh, this
#   checkout's for both builds (KESTRELLE_BIN_DIR points at each), with the dock's own CPU.
# Each run's output is kept in the folder named at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
here=$(pwd)
usage="usage: scripts/bench-pair.sh BEFORE [AFTER]"
[ $# -ge 1 ] && [ $# -le 2 ] || { echo "$usage" >&2; exit 2; }
runs="${PAIR_RUNS:-5}"
figures="${PAIR_FIGURES:-tick plank dash-to-dock idle-plank idle-dash-to-dock}"
plank_rounds="${PAIR_PLANK_ROUNDS:-15}"
dtd_rounds="${PAIR_DTD_ROUNDS:-4}"
idle_seconds="${IDLE_SECONDS:-30}"
jobs="${PAIR_JOBS:-$(($(nproc) / 2 > 0 ? $(nproc) / 2 : 1))}"
for f in $figures; do
  case "$f" in
    tick | plank | dash-to-dock | idle-plank | idle-dash-to-dock) ;;
    *) echo "unknown figure $f (tick plank dash-to-dock idle-plank idle-dash-to-dock)" >&2; exit 2 ;;
  esac
done
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "PAIR_RUNS is a count" >&2; exit 2; }

commit_of() {
  git rev-parse --verify --quiet "$1^{commit}" || { echo "no commit $1" >&2; exit 2; }
}
before_sha=$(commit_of "$1")
after_sha=
[ $# -lt 2 ] || after_sha=$(commit_of "$2")

bash scripts/setup.sh >/dev/null
# Both trees sit under this checkout's build folder, so that one ccache base covers the two and
# the files they share come out of the cache.
if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}"
  export CMAKE_C_COMPILER_LAUNCHER="${CMAKE_C_COMPILER_LAUNCHER:-ccache}"
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$here")}"
fi
mkdir -p build
trees=()
logs=$(mktemp -d "${TMPDIR:-/tmp}/kestrelle-pair.XXXXXX")
remove_trees() {
  local t
  for t in "${trees[@]}"; do
    git worktree remove --force "$t" 2>/dev/null || rm -rf "$t"
  done
  git worktree prune
}
trap remove_trees EXIT
trap 'exit 130' INT TERM

# checkout SHA: a temporary worktree of that commit, its folder in $tree.
checkout() {
  tree=$(mktemp -d "$here/build/pair-${1:0:9}.XXXXXX")
  trees+=("$tree")
  git worktree add --detach --quiet "$tree" "$1" >&2
}

targets=(kestrelle kestrelle-dock idle_floor refresh_bench plank_reaction_bench_x11
  dash_to_dock_reaction_bench_x11)
# build TREE: the release preset's programs and the benches this script runs.
build() {
  echo "building $1 ($(git -C "$1" log -1 --format='%h %s' | cut -c1-80))" >&2
  (cd "$1" && cmake --preset release >/dev/null &&
    cmake --build --preset release -j"$jobs" --target "${targets[@]}" >"$logs/build.$2.log" 2>&1) ||
    { echo "the $2 build failed: $logs/build.$2.log" >&2; exit 1; }
}

started=$(date +%s)
load_start=$(cut -d' ' -f1-3 /proc/loadavg)
checkout "$before_sha"
before_tree=$tree
# This script's own tree (scripts/idle-cost.sh, its floor) is built either way: idle-cost.sh
# measures both builds from here.
if [ -n "$after_sha" ]; then
  checkout "$after_sha"
  after_tree=$tree
  after_label=$(git rev-parse --short "$after_sha")
else
  after_tree=$here
  after_label="$(git rev-parse --short HEAD)$(git diff --quiet HEAD -- && echo "" || echo "+changes")"
fi
build "$before_tree" before
build "$after_tree" after
[ "$after_tree" = "$here" ] || build "$here" here
before_label=$(git rev-parse --short "$before_sha")

samples="$logs/samples.tsv"
notes="$logs/notes.txt"
: >"$samples"
: >"$notes"
# sample SIDE DECIMALS LABEL: values on stdin, one a line, for LABEL.
sample() {
  local side=$1 decimals=$2 label=$3 v
  while read -r v; do
    [ -n "$v" ] && printf '%s\t%s\t%s\t%s\n' "$label" "$decimals" "$side" "$v" >>"$samples"
  done
}

# run_tick SIDE TREE LOG
run_tick() {
  "$2/build/release/bench/refresh_bench" \
    --benchmark_filter='^BM_(UnchangedRefreshTick|TickOverBareRoundTrips)$' \
    --benchmark_format=json >"$3" 2>"$3.err" || return 1
  /usr/bin/python3 - "$3" "$1" >>"$samples" <<'EOF'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
tick, ratio = runs["BM_UnchangedRefreshTick"], runs["BM_TickOverBareRoundTrips"]
for label, decimals, value in [
    ("unchanged tick, wall (µs)", 1, tick["real_time"]),
    ("unchanged tick, CPU (µs)", 1, tick["cpu_time"]),
    ("unchanged tick, window operations", 2, tick["window_ops_per_tick"]),
    ("unchanged tick, Dock requests", 1, tick["ax_requests_per_tick"]),
    ("unchanged tick over bare round trips, CPU", 3, ratio["tick_over_bare"]),
]:
    print(f"{label}\t{decimals}\t{sys.argv[2]}\t{value}")
EOF
}

# run_plank SIDE TREE LOG
run_plank() {
  "$2/build/release/bench/plank_reaction_bench_x11" "$plank_rounds" >"$3" 2>"$3.err" || return 1
  sed -n 's/^round *[0-9]* ([a-z ]*): *\([0-9.]*\) ms.*/\1/p' "$3" |
    sample "$1" 1 "Plank reaction (ms)"
}

# run_dtd SIDE TREE LOG
run_dtd() {
  "$2/build/release/bench/dash_to_dock_reaction_bench_x11" "$dtd_rounds" >"$3" 2>"$3.err" ||
    return 1
  if grep -q '^skipped:' "$3"; then
    echo "dash-to-dock ($1): $(head -1 "$3")" >>"$notes"
    return 0
  fi
  sed -n 's/^round .*: lines placed *\([0-9.]*\) ms.*/\1/p' "$3" |
    sample "$1" 1 "Dash-to-Dock reaction (ms)"
  sed -n 's/^round .*: dock at rest *\([0-9.]*\) ms.*/\1/p' "$3" |
    sample "$1" 1 "Dash-to-Dock at rest, Kestrelle stopped (ms)"
}

# run_idle DOCK NAME SIDE TREE LOG: one row of idle-cost.sh for that build.
run_idle() {
  local dock=$1 name=$2 side=$3 row
  IDLE_DOCK=$dock IDLE_COMPOSITOR=1 IDLE_SECONDS=$idle_seconds KESTRELLE_BIN_DIR="$4/build/release" \
    bash scripts/idle-cost.sh >"$5" 2>"$5.err" || return 1
  row=$(grep '^idle ' "$5" | head -1)
  [ -n "$row" ] || return 1
  sed -n 's/.*kestrelle cpu \([0-9.]*\)%.*/\1/p' <<<"$row" |
    sample "$side" 3 "idle beside $name, kestrelle CPU (% of a core)"
  sed -n 's/.*(main thread \([0-9.]*\)%).*/\1/p' <<<"$row" |
    sample "$side" 3 "idle beside $name, kestrelle main thread (%)"
  sed -n 's/.*%) rss \([0-9.]*\) MB.*/\1/p' <<<"$row" |
    sample "$side" 1 "idle beside $name, kestrelle resident (MB)"
  sed -n 's/.*helper(s) cpu \([0-9.]*\)%.*/\1/p' <<<"$row" |
    sample "$side" 3 "idle beside $name, kestrelle's helpers CPU (%)"
  sed -n 's/.* itself cpu \([0-9.]*\)%.*/\1/p' <<<"$row" |
    sample "$side" 3 "idle beside $name, the dock's own CPU (%)"
}

# figure NAME SIDE TREE LOG
figure() {
  case "$1" in
    tick) run_tick "$2" "$3" "$4" ;;
    plank) run_plank "$2" "$3" "$4" ;;
    dash-to-dock) run_dtd "$2" "$3" "$4" ;;
    idle-plank) run_idle plank Plank "$2" "$3" "$4" ;;
    idle-dash-to-dock) run_idle dash-to-dock Dash-to-Dock "$2" "$3" "$4" ;;
  esac
}

for f in $figures; do
  for i in $(seq 1 "$runs"); do
    for side in before after; do
      tree=$before_tree
      [ "$side" = before ] || tree=$after_tree
      log="$logs/$f.$side.$i.log"
      echo "$(date +%H:%M:%S) $f, run $i of $runs, $side | load $(cut -d' ' -f1 /proc/loadavg)" >&2
      figure "$f" "$side" "$tree" "$log" ||
        echo "$f run $i ($side) failed: $log and $log.err" | tee -a "$notes" >&2
    done
  done
done

echo
echo "before: $before_label $(git log -1 --format=%s "$before_sha" | cut -c1-90)"
echo "after:  $after_label $(git -C "$after_tree" log -1 --format=%s | cut -c1-90)"
echo "$runs run(s) of each figure for each build, interleaved; reaction rounds pooled over runs;" \
  "lower is better"
/usr/bin/python3 - "$samples" <<'EOF'
import statistics, sys
order, figures = [], {}
for line in open(sys.argv[1], encoding="utf-8"):
    label, decimals, side, value = line.rstrip("\n").split("\t")
    if label not in figures:
        order.append(label)
        figures[label] = {"decimals": int(decimals), "before": [], "after": []}
    figures[label][side].append(float(value))

def cell(values, d):
    if not values:
        return "none"
    return (f"{statistics.median(values):.{d}f} ({min(values):.{d}f}–{max(values):.{d}f})"
            f" n={len(values)}")

def change(before, after, d):
    if not before or not after:
        return ""
    b, a = statistics.median(before), statistics.median(after)
    if round(a, d) == round(b, d):
        return "same"
    if b == 0:
        return f"{a - b:+.{d}f}"
    return f"{100 * (a - b) / b:+.1f} %"

rows = [("figure", "before: median (min–max)", "after: median (min–max)", "change")]
for label in order:
    f = figures[label]
    d = f["decimals"]
    rows.append((label, cell(f["before"], d), cell(f["after"], d),
                 change(f["before"], f["after"], d)))
widths = [max(len(r[i]) for r in rows) for i in range(4)]
for n, r in enumerate(rows):
    print("| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |")
    if n == 0:
        print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
EOF
[ ! -s "$notes" ] || { echo "notes:"; sed 's/^/- /' "$notes"; }
elapsed=$(($(date +%s) - started))
echo "load (1, 5, 15 min) at the start $load_start, at the end $(cut -d' ' -f1-3 /proc/loadavg);" \
  "$((elapsed / 60)) min $((elapsed % 60)) s; each run's output: $logs"
