#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The Kestrelle developers
# Records what the Dock hosts answer, for tests/unit/recorded_docks_test.cpp: the simulated
# Dock's `kestrelle-dock --list` and Plank's D-Bus replies, each on a private 1440x900 Xvfb, in
# private folders and (for Plank) on a private session bus. Every process is ended by its pid.
#
#   tests/data/hosts/record.sh [BUILD_DIR]      (default build/dev; display :171, or $RECORD_DISPLAY)
#   tests/data/hosts/record.sh --dash-to-dock   (GNOME Shell's Dash-to-Dock alone)
#
# The expected gaps written beside each recording come from the truth, not from Kestrelle's code:
# for the simulated Dock its own frames; for Plank the red icons found on a screenshot.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../../.." && pwd)
only=
if [ "${1:-}" = --dash-to-dock ]; then
  only=dash-to-dock
  shift
fi
build=$(cd "${1:-$repo/build/dev}" && pwd)
display=:${RECORD_DISPLAY:-171}
root=$(mktemp -d /tmp/kestrelle-record.XXXXXX)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  sleep 0.5
  rm -rf "$root"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1440x900x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY=$display HOME=$root/home XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/data \
  XDG_CACHE_HOME=$root/cache XDG_RUNTIME_DIR=$root/run KESTRELLE_SIM_ROOT=$root/sim
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# The simulated Dock and Plank, unless Dash-to-Dock alone is asked for (up to the "fi" before
# Dash-to-Dock's part).
if [ -z "$only" ]; then
# --- The simulated Dock -------------------------------------------------------------------------
domain=$XDG_CONFIG_HOME/kestrelle/Preferences/com.apple.dock.plist
# The expected gaps of a --list dump, by the rules a person sees on the Dock: a line between every
# two neighbours, centred between their frames and as long as the frames are across less the
# ends; none beside a separator; a spacer holds one line, in its middle.
expect_simulated() {
  python3 - "$1" <<'PY'
import sys
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[1]) if l.strip() and not l.startswith("#")]
items = [(r[0], r[1], *map(float, r[2:6])) for r in rows]
horizontal = len(items) < 2 or abs((items[0][3] + items[0][5] / 2) - (items[1][3] + items[1][5] / 2)) < 1
out = []
for a, b in zip(items, items[1:]):
    if "Separator" in a[1] or "Separator" in b[1] or "Spacer" in a[1]:
        continue
    spacer = "Spacer" in b[1]
    if horizontal:
        centre, middle, across = (b[2] + b[4] / 2 if spacer else (a[2] + a[4] + b[2]) / 2), a[3] + a[5] / 2, a[5]
    else:
        centre, middle, across = (b[3] + b[5] / 2 if spacer else (a[3] + a[5] + b[3]) / 2), a[2] + a[4] / 2, a[4]
    out.append(f"gap\t{a[0]}\t{centre:.3f}\t{middle:.3f}\t{across - 4:.3f}")
print("\n".join(out))
PY
}
record_simulated() {  # NAME ORIENTATION TILESIZE [spacers]
  python3 - "$domain" "$2" "$3" "${4:-}" <<'PY'
import plistlib, sys
path, orientation, tile, spacers = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
with open(path, "rb") as f: dock = plistlib.load(f)
dock["orientation"], dock["tilesize"] = orientation, tile
apps = [t for t in dock.get("persistent-apps", []) if "spacer" not in t.get("tile-type", "")]
if spacers:  # a spacer after the second kept app, a small one after the fifth
    apps.insert(5, {"tile-type": "small-spacer-tile"})
    apps.insert(2, {"tile-type": "spacer-tile"})
dock["persistent-apps"] = apps
with open(path, "wb") as f: plistlib.dump(dock, f, fmt=plistlib.FMT_XML)
PY
  "$build/kestrelle-dock" >/dev/null 2>&1 &
  local pid=$!
  local dump=$root/dump.tsv
  for _ in $(seq 100); do "$build/kestrelle-dock" --list >"$dump" 2>/dev/null && [ -s "$dump" ] && break; sleep 0.1; done
  kill "$pid"; wait "$pid" || true
  {
    echo "# kestrelle-dock --list, $2 at tilesize $3${4:+ with spacers} on a 1440x900 screen (tests/data/hosts/record.sh)."
    echo "# key, subrole, x, y, width, height in accessibility space;
# gap: left key, centre along the Dock, middle across it, line length"
    sed "s|$KESTRELLE_SIM_ROOT|/sim|g" "$dump"
    expect_simulated "$dump" | sed "s|$KESTRELLE_SIM_ROOT|/sim|g"
  } >"$here/$1.tsv"
}
# The first start seeds the default Dock.
"$build/kestrelle-dock" >/dev/null 2>&1 &
seed=$!
for _ in $(seq 100); do [ -f "$domain" ] && "$build/kestrelle-dock" --list >/dev/null 2>&1 && break; sleep 0.1; done
kill "$seed"; wait "$seed" || true
sleep 0.5
record_simulated simulated-bottom-48 bottom 48
record_simulated simulated-left-48 left 48
record_simulated simulated-bottom-64 bottom 64
record_simulated simulated-bottom-48-spacers bottom 48 spacers

# --- Plank --------------------------------------------------------------------------------------
schema=net.launchpad.plank.dock.settings:/net/launchpad/plank/docks/dock1/
apps=(Files Mail Browser Terminal Music)
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME/plank/dock1/launchers"
convert -size 128x128 xc:red "$root/red.png"
items=()
for app in "${apps[@]}"; do
  printf '[Desktop Entry]\nType=Application\nName=%s\nExec=/bin/true\nIcon=%s\n' "$app" "$root/red.png" \
    >"$XDG_DATA_HOME/applications/$app.desktop"
  printf '[PlankDockItemPreferences]\nLauncher=file://%s\n' "$XDG_DATA_HOME/applications/$app.desktop" \
    >"$XDG_CONFIG_HOME/plank/dock1/launchers/$app.dockitem"
  items+=("'$app.dockitem'")
done
dbus-daemon --session --nofork --print-address=3 3>"$root/bus" &
pids+=($!)
for _ in $(seq 50); do [ -s "$root/bus" ] && break; sleep 0.1; done
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$root/bus")
export DBUS_SESSION_BUS_ADDRESS
xcompmgr >/dev/null 2>&1 &
pids+=($!)
gset() { gsettings set "$schema" "$1" "$2"; }
gget() { gsettings get "$schema" "$1"; }
gset dock-items "[$(IFS=,; echo "${items[*]}")]"
gset hide-mode "'none'"
gset zoom-enabled false
gset alignment "'center'"
call() {
  gdbus call --session --dest net.launchpad.plank --object-path /net/launchpad/plank/dock1 \
    --method "net.launchpad.plank.Items.$1" "${@:2}"
}
record_plank() {  # POSITION ICON_SIZE [ZOOM_PERCENT]
  gset position "'$1'"
  gset icon-size "$2"
  gset zoom-enabled "$([ -n "${3:-}" ] && echo true || echo false)"
  gset zoom-percent "${3:-150}"
  plank >/dev/null 2>&1 &
  local pid=$!
  for _ in $(seq 100); do call GetPersistentApplications >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 2  # Plank animates its dock in
  local out=$root/plank.txt
  {
    echo "# Plank's replies, $1 at icon size $2${3:+ zoomed to $3 %} on a 1440x900 screen with xcompmgr (tests/data/hosts/record.sh)."
    echo "# setting KEY VALUE: as gsettings prints it; persistent/transient URI: the two lists;"
    echo "# hover URI X Y POSITION OK: GetHoverPosition; icon URI X Y W H: the red square on a screenshot;"
    echo "# gap LEFT-URI ALONG ACROSS LENGTH: expected from the icons: the line's centre along the dock,
# its middle across it, its length"
    echo "screen 0 0 1440 900"
    for key in icon-size position alignment zoom-enabled zoom-percent hide-mode offset; do
      echo "setting $key $(gget $key)"
    done
    local uris
    uris=$(call GetPersistentApplications | grep -o "'[^']*'" | tr -d "'")
    for u in $uris; do echo "persistent $u"; done
    for u in $(call GetTransientApplications | grep -o "'[^']*'" | tr -d "'"); do echo "transient $u"; done
    for u in $uris; do
      echo "hover $u $(call GetHoverPosition "$u" | tr -d '(),')"
    done
    import -display "$display" -window root -depth 8 "$root/shot.ppm"
    python3 - "$root/shot.ppm" "$1" "$uris" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
# P6 header: magic, width, height, maxval, each ended by whitespace
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace(): pos += 1
    start = pos
    while not data[pos:pos + 1].isspace(): pos += 1
    fields.append(data[start:pos]); pos += 1
w, h = int(fields[1]), int(fields[2])
px = data[pos:]
red = lambda x, y: px[3 * (y * w + x)] > 200 and px[3 * (y * w + x) + 1] < 60 and px[3 * (y * w + x) + 2] < 60
horizontal = sys.argv[2] in ("bottom", "top")
points = [(x, y) for y in range(h) for x in range(w) if red(x, y)]
along = sorted({p[0] if horizontal else p[1] for p in points})
runs, start = [], None
for i, a in enumerate(along):
    if start is None: start = a
    if i + 1 == len(along) or along[i + 1] != a + 1:
        runs.append((start, a)); start = None
uris = sys.argv[3].split()
icons = []
for (a0, a1), uri in zip(runs, uris):
    inside = [p for p in points if a0 <= (p[0] if horizontal else p[1]) <= a1]
    c0 = min(p[1] if horizontal else p[0] for p in inside)
    c1 = max(p[1] if horizontal else p[0] for p in inside)
    x, y, ww, hh = (a0, c0, a1 - a0 + 1, c1 - c0 + 1) if horizontal else (c0, a0, c1 - c0 + 1, a1 - a0 + 1)
    icons.append((uri, x, y, ww, hh))
    print(f"icon {uri} {x} {y} {ww} {hh}")
for a, b in zip(icons, icons[1:]):
    if horizontal: centre, middle, across = (a[1] + a[3] + b[1]) / 2, a[2] + a[4] / 2, a[4]
    else: centre, middle, across = (a[2] + a[4] + b[2]) / 2, a[1] + a[3] / 2, a[3]
    print(f"gap {a[0]} {centre:.1f} {middle:.1f} {across - 4}")
PY
  } >"$out"
  kill "$pid"; wait "$pid" || true
  sed "s|$root|/recorded|g" "$out" >"$here/plank-$1-$2${3:+-zoom}.txt"
}
record_plank bottom 48
record_plank bottom 32
record_plank left 48
record_plank left 32
record_plank bottom 48 175
fi

# --- Dash-to-Dock -------------------------------------------------------------------------------
# GNOME Shell in a session of its own (scripts/lib/desktop.sh: its Xvfb, two private buses and
# folders), with Vim and three red, green and blue apps as favourites, one of them in a subfolder
# of applications (its desktop id kest-blue); recorded by record_dash_to_dock.py at the bottom with
# 48-pixel icons and at the left with 32, and on a screen of twice the pixels at GNOME's
# scaling-factor 2 at the bottom with 48. Where the shell is not GNOME 43's, the files name its
# major version ("-gnome48"): each release's Dash-to-Dock lays its buttons out differently.
gnome=$(gnome-shell --version | sed -n 's/^GNOME Shell \([0-9]*\).*/\1/p')
release=
[ "$gnome" = 43 ] || release=-gnome$gnome
record_dash_session() {  # SCREEN SCALING-FACTOR SUFFIX POSITION:SIZE...
  local screen=$1 scaling=$2 suffix=$3
  shift 3
  (
    unset DISPLAY
    # shellcheck source=../../../scripts/lib/desktop.sh
    source "$repo/scripts/lib/desktop.sh"
    desktop_folders "$root/gnome"
    desktop_start --size "$screen"
    desktop_bus_start
    apps=$XDG_DATA_HOME/applications
    mkdir -p "$apps/kest" "$root/gnome/icons"
    for entry in red:applications/kest-red green:applications/kest-green blue:applications/kest/blue; do
      colour=${entry%%:*}
      convert -size 128x128 "xc:$colour" "$root/gnome/icons/$colour.png"
      printf '[Desktop Entry]\nType=Application\nName=Kest %s\nExec=/bin/true\nIcon=%s\n' \
        "${colour^}" "$root/gnome/icons/$colour.png" >"$XDG_DATA_HOME/${entry#*:}.desktop"
    done
    desktop_gnome_apps=("'vim.desktop'" "'kest-red.desktop'" "'kest-green.desktop'" "'kest-blue.desktop'")
    gsettings set org.gnome.desktop.interface scaling-factor "uint32 $scaling"
    desktop_gnome_start
    local phase
    for phase in "$@"; do
      gsettings set org.gnome.shell.extensions.dash-to-dock dock-position "'${phase%:*}'"
      gsettings set org.gnome.shell.extensions.dash-to-dock dash-max-icon-size "${phase#*:}"
      sleep 3  # the dock moves and resizes with an animation
      /usr/bin/python3 "$here/record_dash_to_dock.py" | sed "s|$root/gnome|/recorded|g" \
        >"$here/dash-to-dock$release-$(echo "${phase%:*}" | tr '[:upper:]' '[:lower:]')-${phase#*:}$suffix.tsv"
    done
  )
}
record_dash_session 1440x900 1 '' BOTTOM:48 LEFT:32
record_dash_session 2880x1800 2 -scale2 BOTTOM:48
