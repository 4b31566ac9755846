#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The Kestrelle developers
# scripts/run.sh as a user on their own desktop would run it: with DISPLAY on a running X server
# (an Xvfb stands in for theirs) and a HOME of theirs (an empty folder, the XDG variables unset so
# that every default points into it). The demo must show as one window there and put no window
# of its own on that display, write nothing under HOME, remove its folder at exit, and keep what
# the hosts print off the terminal. Without a display it must do the same on its own Xvfb.
#
#   run_demo_test.sh BIN_DIR   # the directory of kestrelle and kestrelle-dock
set -uo pipefail
bin_dir=$1
cd "$(dirname "$0")/../.."
failures=0
fail() { echo "FAIL [$case_name]: $*"; failures=$((failures + 1)); }

exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
their_pid=$!
read -r -t 10 num <&"$fd" || { echo "FAIL: no Xvfb for the user's display"; exit 1; }
exec {fd}<&-
their=":$num"
trap 'kill "$their_pid" 2>/dev/null; wait "$their_pid" 2>/dev/null' EXIT

# name  DISPLAY  KESTRELLE_DEMO_DOCK
cases=("simulated-on-a-desktop $their simulated" "plank-on-a-desktop $their plank"
  "simulated-without-a-display - simulated")
for entry in "${cases[@]}"; do
  read -r case_name display dock <<<"$entry"
  home=$(mktemp -d /tmp/kestrelle-their-home.XXXXXX)
  out=$(mktemp)
  vars=(PATH="$PATH" HOME="$home" USER="${USER:-user}" KESTRELLE_BIN_DIR="$bin_dir"
    KESTRELLE_RUN_SECONDS=4 KESTRELLE_DEMO_DOCK="$dock")
  [ "$display" = - ] || vars+=(DISPLAY="$display")
  env -i "${vars[@]}" bash scripts/run.sh >"$out" 2>&1 &
  run_pid=$!
  shown=0
  while kill -0 "$run_pid" 2>/dev/null; do
    if [ "$display" != - ]; then
      # Only the demo's nested display may be there, never a window of the programs or hosts.
      names=$(DISPLAY=$their xwininfo -root -tree 2>/dev/null | sed -n 's/^ *0x[0-9a-f]* "\([^"]*\)".*/\1/p')
      grep -qx 'Kestrelle demo' <<<"$names" && shown=1
      stray=$(grep -vx 'Kestrelle demo' <<<"$names" | grep -m1 . || true)
      [ -z "$stray" ] || { fail "a window \"$stray\" on the user's display"; break; }
    fi
    sleep 0.3
  done
  wait "$run_pid"
  status=$?
  [ "$status" = 0 ] || fail "run.sh exited with $status: $(tail -n 5 "$out")"
  [ "$display" = - ] || [ "$shown" = 1 ] || fail "the demo's window never showed on the user's display"
  written=$(find "$home" -mindepth 1 | head -n 5)
  [ -z "$written" ] || fail "written under HOME: $written"
  folder=$(sed -n 's/.*its folder \(\/tmp\/kestrelle-demo\.[A-Za-z0-9]*\) is removed.*/\1/p' "$out")
  [ -n "$folder" ] || fail "no demo folder named: $(cat "$out")"
  [ -z "$folder" ] || [ ! -e "$folder" ] || fail "the demo folder $folder is left"
  grep -q '^Screenshot: ' "$out" || fail "no screenshot named"
  noise=$(grep -Ei 'critical|warning|terminated|gtk-|dbus-daemon' "$out" | head -n 3)
  [ -z "$noise" ] || fail "hosts' output on the terminal: $noise"
  rm -rf "$home" "$out"
done
[ "$failures" = 0 ] && echo "run.sh: all cases passed"
exit $((failures > 0))
