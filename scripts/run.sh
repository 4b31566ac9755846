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
# KESTRELLE_DEMO_DOCK=plank runs on Plank instead (installing it first): with a display, on the
# Plank of your session; without one, the demo starts Plank on a private session bus with its
# settings in the temporary folder, a few launchers and lines after two of them.
set -euo pipefail
cd "$(dirname "$0")/.."
demo_dock="${KESTRELLE_DEMO_DOCK:-simulated}"
case "$demo_dock" in
  simulated) ;;
  plank) bash scripts/setup.sh run-plank ;;
  *) echo "KESTRELLE_DEMO_DOCK is simulated or plank, not $demo_dock" >&2; exit 2 ;;
esac
bash scripts/build.sh run
bin=build/run
pids=()
# Newest first, so that no program outlives the display or the bus it runs on.
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
}
trap cleanup EXIT INT TERM

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  if [ "$demo_dock" = plank ]; then
    # Your own Plank on your own session bus, with your own settings.
    "$bin/kestrelle" --dock plank & pids+=($!)
    wait "${pids[-1]}"
    exit 0
  fi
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

if [ "$demo_dock" = plank ]; then
  # Plank and the services its bus starts (dconf, bamf) keep everything in the demo folder, and
  # no accessibility bus is started.
  export HOME="$demo/home" XDG_CACHE_HOME="$demo/home/.cache" NO_AT_BRIDGE=1
  mkdir -p "$XDG_CACHE_HOME"
  unset GSETTINGS_BACKEND
  exec {busfd}< <(exec dbus-daemon --session --print-address --nofork)
  pids+=($!)
  read -r -t 10 DBUS_SESSION_BUS_ADDRESS <&"$busfd" || { echo "no session bus" >&2; exit 1; }
  export DBUS_SESSION_BUS_ADDRESS

  # Launchers with real icons where the icon theme has them, else a square of colour.
  apps="$XDG_DATA_HOME/applications"
  launchers="$XDG_CONFIG_HOME/plank/dock1/launchers"
  mkdir -p "$apps" "$launchers" "$demo/icons"
  items=()
  for entry in files:user-home:#3584e4 mail:mail-read:#e5a50a web:web-browser:#2ec27e \
    terminal:utilities-terminal:#5e5c64 editor:accessories-text-editor:#9141ac \
    photos:camera-photo:#e66100 music:folder-music:#c01c28; do
    IFS=: read -r app icon_name colour <<<"$entry"
    # The largest size the theme has (NNxNN in its path); Plank scales it down smoothly.
    icon=$(find /usr/share/icons -name "$icon_name.png" 2>/dev/null |
      awk -F/ '{ split($(NF-2), s, "x"); print s[1] + 0, $0 }' | sort -rn | awk 'NR == 1 { print $2 }')
    if [ -z "$icon" ]; then
      icon="$demo/icons/$app.png"
      convert -size 128x128 "xc:$colour" "$icon"
    fi
    printf '[Desktop Entry]\nType=Application\nName=%s\nExec=/bin/true\nIcon=%s\n' \
      "${app^}" "$icon" > "$apps/$app.desktop"
    printf '[PlankDockItemPreferences]\nLauncher=file://%s\n' "$apps/$app.desktop" \
      > "$launchers/$app.dockitem"
    items+=("'$app.dockitem'")
  done
  schema=net.launchpad.plank.dock.settings:/net/launchpad/plank/docks/dock1/
  gsettings set "$schema" dock-items "[$(IFS=,; echo "${items[*]}")]"
  gsettings set "$schema" hide-mode "'none'"
  gsettings set "$schema" zoom-enabled false
  plank >/dev/null 2>&1 & pids+=($!)
  for _ in $(seq 50); do
    gdbus call --session --dest net.launchpad.plank --object-path /net/launchpad/plank/dock1 \
      --method net.launchpad.plank.Items.GetPersistentApplications >/dev/null 2>&1 && break
    sleep 0.2
  done

  mkdir -p "$XDG_CONFIG_HOME/kestrelle/Preferences"
  cat > "$XDG_CONFIG_HOME/kestrelle/Preferences/org.kestrelle.Kestrelle.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>lineAfter</key><array><string>$apps/files.desktop</string><string>$apps/terminal.desktop</string></array>
  <key>lineThickness</key><real>2</real>
  <key>welcomeShown</key><true/>
</dict></plist>
PLIST
  "$bin/kestrelle" --dock plank & pids+=($!)
  # The pointer away from the dock, where it would hide an icon.
  xdotool mousemove 720 300
  sleep 3
  shot="$demo/screenshot.png"
  import -display "$DISPLAY" -window root "$shot"
  echo "Kestrelle runs on Plank on display $DISPLAY with its settings in $demo"
  echo "Screenshot: $shot"
  sleep "${KESTRELLE_RUN_SECONDS:-60}"
  exit 0
fi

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
