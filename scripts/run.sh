#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The Kestrelle developers
# Sets up, builds and runs Kestrelle with the simulated Dock, as a demo. It installs and builds only
# what the two programs need; scripts/test.sh adds the test, benchmark and fuzzing packages and
# targets.
#
# The demo never touches your desktop or your files: it runs on a display of its own (Xephyr, a
# window on your desktop, where you have one; else a private Xvfb) with a session bus and HOME,
# XDG and simulated-Mac folders of its own in a temporary folder, which goes when the demo ends.
# It starts the simulated Dock with a demo set of settings (accessibility granted, lines after
# Mail and Notes) and Kestrelle on it, saves a screenshot in build/demo/ and prints its path, then
# runs until you close its window or press Ctrl-C (on Xvfb, for KESTRELLE_RUN_SECONDS, default 60,
# seconds). What the hosts print (the docks, the shell, the bus) goes to a log of the demo, kept
# as build/demo/demo.log. To run Kestrelle on your own desktop, install it: see the README.
# KESTRELLE_DEMO_AUTOHIDE=1 gives the demo a Dock that hides itself until the pointer touches the
# bottom edge of the screen.
# KESTRELLE_DEMO_DOCK=plank runs on the real Plank instead (installing it first), started in the
# demo's folders with a few launchers and lines after two of them.
# KESTRELLE_DEMO_DOCK=dash-to-dock runs on GNOME Shell's Dash-to-Dock (installing them first):
# GNOME Shell on a private Xvfb with two private buses (session and system), its settings in the
# demo's folders, the dock fixed at the bottom with a few favourites and lines after two of them.
# KESTRELLE_DEMO_WAYLAND=1 with it: GNOME's Wayland session instead, headless, Kestrelle on the
# XWayland it starts.
# KESTRELLE_BIN_DIR=DIR runs the programs built there, without setting up or building.
set -euo pipefail
cd "$(dirname "$0")/.."
demo_dock="${KESTRELLE_DEMO_DOCK:-simulated}"
case "$demo_dock" in
  simulated | plank | dash-to-dock) ;;
  *) echo "KESTRELLE_DEMO_DOCK is simulated, plank or dash-to-dock, not $demo_dock" >&2; exit 2 ;;
esac
bin="${KESTRELLE_BIN_DIR:-}"
if [ -z "$bin" ]; then
  case "$demo_dock" in
    plank) bash scripts/setup.sh run-plank ;;
    dash-to-dock) bash scripts/setup.sh run-gnome ;;
  esac
  bash scripts/build.sh run
  bin=build/run
fi
source scripts/lib/desktop.sh

# Your display, looked at once and only to open the demo's window on it.
their_display=
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then their_display=$DISPLAY; fi
their_auth=${XAUTHORITY:-$HOME/.Xauthority}

out=build/demo
mkdir -p "$out"
demo=$(mktemp -d /tmp/kestrelle-demo.XXXXXX)
log="$demo/demo.log"
# Everything the hosts and the programs say goes to the log; the demo's own lines to the terminal
# (fd 3 for its errors). The log is kept, the folder goes.
exec 3>&2 2>>"$log"
run_cleanup() {
  local status=$?
  trap - EXIT INT TERM
  desktop_cleanup
  cp "$log" "$out/demo.log" 2>/dev/null || true
  rm -rf "$demo"
  if [ "$status" != 0 ] && [ "$status" != 130 ] && [ "$status" != 143 ]; then
    echo "The demo failed (status $status). The end of its log, $out/demo.log:" >&3
    tail -n 25 "$out/demo.log" >&3
  fi
  echo "The demo ended; its folder $demo is removed."
}
trap run_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

desktop_folders "$demo"
export HOME="$demo/home" XDG_CACHE_HOME="$demo/home/.cache" XDG_STATE_HOME="$demo/home/.local/state"
mkdir -p "$XDG_CACHE_HOME" "$XDG_STATE_HOME"

# demo_display [--compositor]: the demo's display, nested in yours where you have one (GNOME Shell
# wants the GL of a plain X server, so it always gets Xvfb); how long it runs follows from it.
# Then the demo's session bus, whose services (dconf, Plank's bamf) start on the demo's display.
nested=0
server_pid=
demo_display() {
  local first=${#desktop_pids[@]}
  if [ -n "$their_display" ] && [ "$demo_dock" != dash-to-dock ] && command -v Xephyr >/dev/null; then
    export DISPLAY=$their_display XAUTHORITY=$their_auth
    desktop_start --nested "$@"
    server_pid=${desktop_pids[first]}
    unset XAUTHORITY
    nested=1
  else
    desktop_start "$@"
  fi
  desktop_bus_start
}

# demo_show SHOT WHAT: the screenshot kept, where everything runs told, and the demo kept running
# until its window closes (or Ctrl-C), or for KESTRELLE_RUN_SECONDS on Xvfb.
demo_show() {
  local shot=$1 what=$2
  cp "$shot" "$out/screenshot.png"
  echo "Kestrelle runs on $what on the demo's own display $DISPLAY$([ "$nested" = 1 ] &&
    echo ", a window on your display $their_display"), with a session bus and folders of its own in $demo."
  echo "Nothing of your desktop, HOME or settings is read or written; the folder goes when the demo ends."
  echo "Screenshot: $out/screenshot.png   Log of the hosts: $log (kept as $out/demo.log)"
  if [ "$nested" = 1 ] && [ -z "${KESTRELLE_RUN_SECONDS:-}" ]; then
    echo "Close the demo's window or press Ctrl-C to end it."
    wait "$server_pid" || true
  else
    sleep "${KESTRELLE_RUN_SECONDS:-60}"
  fi
}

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

if [ "$demo_dock" = dash-to-dock ]; then
  # GNOME Shell composites by itself; on Wayland it needs no X server but its own XWayland.
  wayland=${KESTRELLE_DEMO_WAYLAND:-0}
  if [ "$wayland" != 0 ]; then desktop_bus_start; else demo_display; fi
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
  demo_show "$shot" "GNOME Shell's Dash-to-Dock"
  exit 0
fi
demo_display --compositor

if [ "$demo_dock" = plank ]; then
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
  demo_show "$shot" Plank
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
cat > "$XDG_CONFIG_HOME/kestrelle/Preferences/org.kestrelle.Kestrelle.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>lineAfter</key><array><string>/Applications/Mail.app</string><string>/Applications/Notes.app</string></array>
  <key>lineThickness</key><real>2</real>
  <key>welcomeShown</key><true/>
</dict></plist>
PLIST
desktop_spawn "$bin/kestrelle"
sleep 3
if [ "${KESTRELLE_DEMO_AUTOHIDE:-}" = 1 ]; then
  # The pointer at the bottom edge brings the hidden Dock in, lines and all.
  xdotool mousemove 720 899
  sleep 1
fi
shot="$demo/screenshot.png"
import -display "$DISPLAY" -window root "$shot"
demo_show "$shot" "the simulated Dock"
