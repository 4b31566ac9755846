#!/usr/bin/env bash
# Sets up, builds and runs Kestrelle with the simulated Dock. It installs and builds only what the
# two programs need; scripts/test.sh adds the test, benchmark and fuzzing packages and targets.
#
# With a working X display: starts kestrelle-dock (unless one runs already) and kestrelle on it,
# with your own settings, until you press Ctrl-C.
# Without one: starts a private Xvfb with xcompmgr and a demo set of settings in a temporary
# folder (accessibility granted, lines after Mail and Notes), saves a screenshot, prints its path,
# and keeps everything running for KESTRELLE_RUN_SECONDS (default 60) seconds.
# KESTRELLE_DEMO_AUTOHIDE=1 gives the demo a Dock that hides itself until the pointer touches the
# bottom edge of the screen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh dev run
bin=build/dev
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap cleanup EXIT INT TERM

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  if ! "$bin/kestrelle-dock" --list >/dev/null 2>&1; then
    "$bin/kestrelle-dock" & pids+=($!)
    sleep 1
  fi
  privacy="${XDG_CONFIG_HOME:-$HOME/.config}/kestrelle/Preferences/org.kestrelle.sim.privacy.plist"
  if ! grep -qs '<string>org.kestrelle.Kestrelle</string>' "$privacy"; then
    echo "Kestrelle needs accessibility access to see the Dock. Grant it with:"
    echo "  $bin/kestrelle-dock --privacy grant org.kestrelle.Kestrelle"
  fi
  "$bin/kestrelle" & pids+=($!)
  wait "${pids[-1]}"
  exit 0
fi

demo=$(mktemp -d /tmp/kestrelle-demo.XXXXXX)
export XDG_CONFIG_HOME="$demo/config" XDG_DATA_HOME="$demo/data" XDG_RUNTIME_DIR="$demo/runtime"
export KESTRELLE_SIM_ROOT="$demo/sim-root"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORMTHEME

exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1440x900x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!)
read -r -t 10 num <&"$fd" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$num"
xcompmgr >/dev/null 2>&1 & pids+=($!)

"$bin/kestrelle-dock" --privacy grant org.kestrelle.Kestrelle
if [ "${KESTRELLE_DEMO_AUTOHIDE:-}" = 1 ]; then
  # The Dock fills in its default apps around the one key given here.
  cat > "$XDG_CONFIG_HOME/kestrelle/Preferences/com.apple.dock.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>autohide</key><true/></dict></plist>
PLIST
fi
"$bin/kestrelle-dock" & pids+=($!)
for _ in $(seq 50); do "$bin/kestrelle-dock" --list >/dev/null 2>&1 && break; sleep 0.1; done
prefs="$XDG_CONFIG_HOME/kestrelle/Preferences/org.kestrelle.Kestrelle.plist"
if [ ! -f "$prefs" ]; then
  cat > "$prefs" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>lineAfter</key><array><string>/Applications/Mail.app</string><string>/Applications/Notes.app</string></array>
  <key>lineThickness</key><real>2</real>
  <key>welcomeShown</key><true/>
</dict></plist>
PLIST
fi
"$bin/kestrelle" & pids+=($!)
sleep 3
if [ "${KESTRELLE_DEMO_AUTOHIDE:-}" = 1 ]; then
  # The pointer at the bottom edge brings the hidden Dock in, lines and all.
  xdotool mousemove 720 899
  sleep 1
fi
shot="$demo/screenshot.png"
import -display "$DISPLAY" -window root "$shot"
echo "Kestrelle runs on display $DISPLAY with its settings in $demo"
echo "Screenshot: $shot"
sleep "${KESTRELLE_RUN_SECONDS:-60}"
