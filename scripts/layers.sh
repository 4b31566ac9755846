#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The Kestrelle developers
# Checks every #include in src/ and simdock/ against the layers of docs/architecture.md: no file
# includes one of a layer it does not build on (an arrow that runs up or sideways), and no chain of
# includes between folders comes back to where it started. Plain bash, awk and tsort: cheap enough
# to run first. Prints each offending include and exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

# Where each file belongs: the longest path that starts its name wins.
layers='
src/settings              core
src/dock                  core
src/overlay               core
src/panel                 core
src/axwire                wire
src/platform              os
src/platform/windowing    windowing
src/platform/atspi        os
src/icons                 icons
src/gui                   icons
src/overlay/ui            views
src/panel/ui              views
src/app                   ui
src/platform/dock_hosts   hosts
src/platform/plank        hosts
src/platform/dashtodock   hosts
src/platform/cinnamon     hosts
src/app/main.cpp          programs
simdock                   programs
'
# The layers each one builds on, directly; what those build on comes with them.
uses='
core
wire      core
os        core wire
windowing core
icons     core
views     icons
ui        views os windowing icons
hosts     os windowing
programs  ui hosts
'

files=$(find src simdock -name '*.cpp' -o -name '*.h' | sort)
# One line per include: the including file, the included one (as a path from the top).
edges=$(for f in $files; do
  dir=$(dirname "$f")
  sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$f" |
    while read -r inc; do
      if [ -e "src/$inc" ]; then echo "$f src/$inc"
      elif [ -e "$dir/$inc" ]; then echo "$f $dir/$inc"
      fi
    done
done)

# Every include checked; the table entries the file and its include belong to passed on, for the
# loops.
nodes=$(awk -v layers="$layers" -v uses="$uses" '
  function entry(path,   best, p, n) {
    best = ""
    for (p in where) {
      n = length(p)
      if ((path == p || substr(path, 1, n + 1) == p "/" || (substr(path, 1, n) == p && \
           substr(path, n + 1, 1) == ".")) && n > length(best)) best = p
    }
    return best
  }
  function reach(from, to,   i, n, parts) {
    if (from == to) return 1
    n = split(below[from], parts, " ")
    for (i = 1; i <= n; i++) if (reach(parts[i], to)) return 1
    return 0
  }
  BEGIN {
    n = split(layers, rows, "\n")
    for (i = 1; i <= n; i++) if (split(rows[i], f, " ") == 2) where[f[1]] = f[2]
    n = split(uses, rows, "\n")
    for (i = 1; i <= n; i++) {
      if (split(rows[i], f, " ") < 1) continue
      below[f[1]] = substr(rows[i], length(f[1]) + 1)
    }
  }
  {
    a = entry($1); b = entry($2)
    if (a == "" || b == "") { print "layers: no layer for " (a == "" ? $1 : $2) > "/dev/stderr"; bad = 1; next }
    if (!reach(where[a], where[b])) {
      print "layers: " $1 " (" where[a] ") includes " $2 " (" where[b] ")" > "/dev/stderr"
      bad = 1
    }
    if (a != b) print a, b
  }
  END { exit bad }
' <<<"$edges") || status=1

# A loop among the table's entries (src/settings and src/dock each including the other, say):
# tsort names the entries of any it finds.
if ! loops=$(sort -u <<<"$nodes" | tsort 2>&1 >/dev/null) || [ -n "$loops" ]; then
  echo "layers: includes close a loop:" >&2
  echo "$loops" >&2
  status=1
fi
exit "${status:-0}"
