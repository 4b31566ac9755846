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
# KESTRELLE_DEMO_DOCK=dash-to-dock runs on GNOME Shell's Dash-to-Dock (installing them first):
# with a display, on the shell of your session; without one, the demo starts GNOME Shell on the
# private Xvfb with two private buses (session and system), its settings in the temporary folder,
# the dock fixed at the bottom with a few favourites and lines after two of them.
# KESTRELLE_DEMO_WAYLAND=1 with it: GNOME's Wayland session instead, headless, Kestrelle on the
# XWayland it starts.
set -euo pipefail
cd "$(dirname "$0")/.."
demo_dock="${KESTRELLE_DEMO_DOCK:-simulated}"
case "$demo_dock" in
  simulated) ;;
  plank) bash scripts/setup.sh run-plank ;;
  dash-to-dock) bash scripts/setup.sh run-gnome ;;
  *) echo "KESTRELLE_DEMO_DOCK is simulated, plank or dash-to-dock, not $demo_dock" >&2; exit 2 ;;
esac
bash scripts/build.sh run
bin=build/run
source scripts/lib/desktop.sh

# Kestrelle's settings for a demo on a Linux dock: past its welcome, two-point lines after the
# launchers whose desktop files are given.
demo_lines_after() {
  local file
  mkdir -p "$XDG_CONFIG_HOME/kestrelle/Preferences"
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">'
    echo '<plist version="1.0"><dict>'
    echo -n '  <key>lineAfter</key><array>'
    for file in "$@"; do echo -n "<string>$file</string>"; done
    echo '</array>'
    echo '  <key>lineThickness</key><real>2</real>'
    echo '  <key>welcomeShown</key><true/>'
    echo '</dict></plist>'
  } >"$XDG_CONFIG_HOME/kestrelle/Preferences/org.kestrelle.Kestrelle.plist"
}

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  if [ "$demo_dock" != simulated ]; then
    # Your own Plank or GNOME Shell on your own session bus, with your own settings.
    desktop_spawn "$bin/kestrelle" --dock "$demo_dock"
    wait "$desktop_last_pid"
    exit 0
  fi
  if ! "$bin/kestrelle-dock" --list >/dev/null 2>&1; then
    desktop_spawn "$bin/kestrelle-dock"
    sleep 1
  fi
  privacy="${XDG_CONFIG_HOME:-$HOME/.config}/kestrelle/Preferences/org.kestrelle.sim.privacy.plist"
  if ! grep -qs '<string>org.kestrelle.Kestrelle</string>' "$privacy"; then
    echo "Kestrelle needs accessibility access to see the Dock. Grant it with:"
    echo "  $bin/kestrelle-dock --privacy grant org.kestrelle.Kestrelle"
  fi
  desktop_spawn "$bin/kestrelle"
  wait "$desktop_last_pid"
  exit 0
fi

demo=$(mktemp -d /tmp/kestrelle-demo.XXXXXX)
desktop_folders "$demo"
if [ "$demo_dock" = dash-to-dock ]; then
  # GNOME Shell composites by itself; on Wayland it needs no X server but its own XWayland.
  wayland=${KESTRELLE_DEMO_WAYLAND:-0}
  [ "$wayland" != 0 ] || desktop_start
  desktop_bus_start
  for entry in files:Files:#3584e4 mail:Mail:#e5a50a web:Web:#2ec27e terminal:Terminal:#5e5c64 \
    editor:Editor:#9141ac photos:Photos:#e66100 music:Music:#c01c28; do
    IFS=: read -r app name colour <<<"$entry"
    desktop_gnome_app "$app" "$name" "$colour"
  done
  if [ "$wayland" != 0 ]; then desktop_gnome_start --wayland; else desktop_gnome_start; fi
  apps="$XDG_DATA_HOME/applications"
  demo_lines_after "$apps/files.desktop" "$apps/terminal.desktop"
  desktop_spawn "$bin/kestrelle" --dock dash-to-dock
  sleep 3
  shot="$demo/screenshot.png"
  if [ "$wayland" != 0 ]; then
    desktop_gnome_screenshot "$shot"
  else
    import -display "$DISPLAY" -window root "$shot"
  fi
  echo "Kestrelle runs on GNOME Shell's Dash-to-Dock on display $DISPLAY with its settings in $demo"
  echo "Screenshot: $shot"
  sleep "${KESTRELLE_RUN_SECONDS:-60}"
  exit 0
fi
desktop_start --compositor

if [ "$demo_dock" = plank ]; then
  desktop_bus_start

  # Launchers with real icons where the icon theme has them, else a square of colour.
  apps="$XDG_DATA_HOME/applications"
  mkdir -p "$demo/icons"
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
    desktop_plank_launcher "$app" "${app^}" "$icon"
  done
  desktop_plank_start

  demo_lines_after "$apps/files.desktop" "$apps/terminal.desktop"
  desktop_spawn "$bin/kestrelle" --dock plank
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
desktop_spawn "$bin/kestrelle-dock"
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
desktop_spawn "$bin/kestrelle"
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
