#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The Kestrelle developers
# What kestrelle costs while nothing happens. On a private Xvfb, with a simulated Dock of 20 apps
# and 6 lines, it waits for the lines to settle, then follows kestrelle and a bare Qt Widgets
# program of ours (bench/idle_floor: one hidden window, the same libraries) for the same 30 s.
# It prints one line per display: first with xcompmgr running, as on a desktop (the compositor's
# damage and its redirected windows cost their share), then on a fresh display without one. Each
# line gives each program's CPU share of one core summed over all its threads (the main thread
# and Qt's X reader), the main thread's share alone, its resident memory, and the memory ratio.
#
#   scripts/idle-cost.sh                 # builds the release preset first
#   KESTRELLE_BIN_DIR=dir scripts/idle-cost.sh   # kestrelle and kestrelle-dock from dir instead
#   IDLE_SECONDS=60 scripts/idle-cost.sh
#   IDLE_AUTOHIDE=1 scripts/idle-cost.sh # with a Dock that hides itself (hidden while measured)
#   IDLE_COMPOSITOR=1 scripts/idle-cost.sh   # only the row with (1) or without (0) a compositor
#   IDLE_DOCK=plank scripts/idle-cost.sh # beside the real Plank (20 launchers, 6 lines) on a
#                                        # private session bus instead of the simulated Dock
#   IDLE_DOCK=dash-to-dock scripts/idle-cost.sh  # beside GNOME Shell with Dash-to-Dock (20
#                                        # favourites, 6 lines), fixed; the shell is the compositor,
#                                        # so there is one row. With IDLE_AUTOHIDE=1 the dock may
#                                        # slide away (auto-hide and intellihide on), measured shown
#   IDLE_DOCK=cinnamon scripts/idle-cost.sh  # beside Cinnamon (20 pinned apps, 6 lines); the shell
#                                        # is the compositor, so there is one row
#   IDLE_DOCK=plasma scripts/idle-cost.sh    # beside kwin_x11 and plasmashell (a bottom panel's
#                                        # task manager with 20 launchers, 6 lines); kwin is the
#                                        # compositor, so there is one row
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${IDLE_SECONDS:-30}"
case "${IDLE_DOCK:-simulated}" in
  simulated) ;;
  plank) [ "${IDLE_AUTOHIDE:-}" != 1 ] || { echo "IDLE_AUTOHIDE is not for Plank" >&2; exit 2; } ;;
  dash-to-dock) ;;
  cinnamon) [ "${IDLE_AUTOHIDE:-}" != 1 ] || { echo "IDLE_AUTOHIDE is not for Cinnamon" >&2; exit 2; } ;;
  plasma) [ "${IDLE_AUTOHIDE:-}" != 1 ] || { echo "IDLE_AUTOHIDE is not for Plasma" >&2; exit 2; } ;;
  *) echo "IDLE_DOCK is simulated, plank, dash-to-dock, cinnamon or plasma" >&2; exit 2 ;;
esac

bash scripts/setup.sh >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release -j2 --target kestrelle kestrelle-dock idle_floor >/dev/null
bin="${KESTRELLE_BIN_DIR:-build/release}"
floor=build/release/bench/idle_floor

source scripts/lib/desktop.sh
app_pid=
# The desktop's programs first, then its folder.
stop_all() {
  desktop_cleanup
  [ -z "$desktop_root" ] || rm -rf "$desktop_root"
  desktop_root=
}
trap stop_all EXIT INT TERM

# Time on a CPU in nanoseconds (schedstat is exact; stat's ticks are 10 ms apart): every thread
# of a process, and its main thread alone. A thread that ends while measured takes its time
# along; Qt's threads here live as long as the program.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f\n", s}'; }
main_ns() { awk '{print $1}' "/proc/$1/schedstat"; }
# The dock's time from its process's own count, which keeps the time of threads that ended
# (plasmashell's come and go while idle), in 10 ms ticks.
dock_ns() {
  awk -v hz="$(getconf CLK_TCK)" '{sub(/^.*\) /, ""); printf "%.0f\n", ($12 + $13) * 1e9 / hz}' \
    "/proc/$1/stat"
}
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

# start_simulated PREFS: the simulated Dock with 20 apps, and kestrelle on it with lines after six
# of them.
start_simulated() {
  local prefs=$1 i
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<plist version="1.0"><dict><key>persistent-apps</key><array>'
    for i in $(seq 1 20); do
      echo "<dict><key>tile-type</key><string>file-tile</string><key>tile-data</key><dict>"
      echo "<key>file-label</key><string>Idle App $i</string>"
      echo "<key>file-data</key><dict><key>_CFURLString</key>"
      echo "<string>file:///Applications/Idle%20App%20$i.app/</string></dict></dict></dict>"
    done
    echo '</array><key>tilesize</key><integer>48</integer>'
    [ "${IDLE_AUTOHIDE:-}" = 1 ] && echo '<key>autohide</key><true/>'
    echo '</dict></plist>'
  } >"$prefs/com.apple.dock.plist"
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<plist version="1.0"><dict><key>welcomeShown</key><true/><key>lineAfter</key><array>'
    for i in 2 5 8 11 14 17; do echo "<string>/Applications/Idle App $i.app</string>"; done
    echo '</array></dict></plist>'
  } >"$prefs/org.kestrelle.Kestrelle.plist"

  "$bin/kestrelle-dock" --privacy grant org.kestrelle.Kestrelle >/dev/null
  desktop_spawn "$bin/kestrelle-dock" >/dev/null 2>&1
  for _ in $(seq 100); do
    [ "$("$bin/kestrelle-dock" --list 2>/dev/null | wc -l)" -ge 23 ] && break
    sleep 0.1
  done
  desktop_spawn "$bin/kestrelle" >/dev/null 2>&1
  app_pid=$desktop_last_pid
}

# start_plank PREFS: Plank with 20 launchers on a private session bus (dconf and the services the
# bus starts keep to the temporary folder), and kestrelle on it with lines after six of them.
start_plank() {
  local prefs=$1 apps="$XDG_DATA_HOME/applications" i
  desktop_bus_start
  convert -size 128x128 xc:'#3584e4' "$desktop_root/icon.png"
  for i in $(seq 1 20); do desktop_plank_launcher "idle$i" "Idle App $i" "$desktop_root/icon.png"; done
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<plist version="1.0"><dict><key>welcomeShown</key><true/><key>lineAfter</key><array>'
    for i in 2 5 8 11 14 17; do echo "<string>$apps/idle$i.desktop</string>"; done
    echo '</array></dict></plist>'
  } >"$prefs/org.kestrelle.Kestrelle.plist"
  desktop_plank_start icon-size 48
  desktop_spawn "$bin/kestrelle" --dock plank >/dev/null 2>&1
  app_pid=$desktop_last_pid
}

# start_gnome PREFS: GNOME Shell with Dash-to-Dock at the bottom, 20 favourites and no window
# open, on private session and system buses; kestrelle on it with lines after six of them. With
# IDLE_AUTOHIDE=1 the dock may slide away: with no window to dodge it stays shown, and kestrelle
# follows the shell's input region, which tells of a slide (on XWayland it would ask where the
# dock is twice a second).
start_gnome() {
  local prefs=$1 apps="$XDG_DATA_HOME/applications" i
  desktop_bus_start
  for i in $(seq 1 20); do desktop_gnome_app "idle$i" "Idle App $i" '#3584e4'; done
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<plist version="1.0"><dict><key>welcomeShown</key><true/><key>lineAfter</key><array>'
    for i in 2 5 8 11 14 17; do echo "<string>$apps/idle$i.desktop</string>"; done
    echo '</array></dict></plist>'
  } >"$prefs/org.kestrelle.Kestrelle.plist"
  if [ "${IDLE_AUTOHIDE:-}" = 1 ]; then
    desktop_gnome_start dock-fixed false autohide true intellihide true
  else
    desktop_gnome_start
  fi
  desktop_spawn "$bin/kestrelle" --dock dash-to-dock >/dev/null 2>&1
  app_pid=$desktop_last_pid
}

# start_cinnamon PREFS: Cinnamon with its panel at the bottom, 20 pinned apps and no window open,
# on private session and system buses; kestrelle on it with lines after six of them.
start_cinnamon() {
  local prefs=$1 apps="$XDG_DATA_HOME/applications" i
  desktop_bus_start
  for i in $(seq 1 20); do desktop_gnome_app "idle$i" "Idle App $i" '#3584e4'; done
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<plist version="1.0"><dict><key>welcomeShown</key><true/><key>lineAfter</key><array>'
    for i in 2 5 8 11 14 17; do echo "<string>$apps/idle$i.desktop</string>"; done
    echo '</array></dict></plist>'
  } >"$prefs/org.kestrelle.Kestrelle.plist"
  desktop_cinnamon_start
  desktop_spawn "$bin/kestrelle" --dock cinnamon >/dev/null 2>&1
  app_pid=$desktop_last_pid
}

# start_plasma PREFS: kwin_x11 and plasmashell, a bottom panel's task manager with 20 launchers and
# no window open, on a private session bus with its accessibility bus; kestrelle on it with lines
# after six of them.
start_plasma() {
  local prefs=$1 apps="$XDG_DATA_HOME/applications" i
  desktop_bus_start
  for i in $(seq 1 20); do desktop_gnome_app "idle$i" "Idle App $i" '#3584e4'; done
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<plist version="1.0"><dict><key>welcomeShown</key><true/><key>lineAfter</key><array>'
    for i in 2 5 8 11 14 17; do echo "<string>$apps/idle$i.desktop</string>"; done
    echo '</array></dict></plist>'
  } >"$prefs/org.kestrelle.Kestrelle.plist"
  desktop_plasma_start
  desktop_spawn "$bin/kestrelle" --dock plasma >/dev/null 2>&1
  app_pid=$desktop_last_pid
}

# measure COMPOSITOR: one line of figures on a display of its own, with xcompmgr when 1.
measure() {
  local compositor=$1
  desktop_folders "$(mktemp -d /tmp/kestrelle-idle.XXXXXX)"
  unset KESTRELLE_FORCE_EDIT
  export QT_QPA_PLATFORM=xcb
  # GNOME Shell composites itself: no xcompmgr beside it.
  if [ "$compositor" = 1 ] && [ "${IDLE_DOCK:-}" != dash-to-dock ] && [ "${IDLE_DOCK:-}" != cinnamon ] &&
    [ "${IDLE_DOCK:-}" != plasma ]; then
    desktop_start --compositor
  else
    desktop_start
  fi

  local prefs="$XDG_CONFIG_HOME/kestrelle/Preferences"
  case "${IDLE_DOCK:-simulated}" in
    plank) start_plank "$prefs" ;;
    dash-to-dock) start_gnome "$prefs" ;;
    cinnamon) start_cinnamon "$prefs" ;;
    plasma) start_plasma "$prefs" ;;
    *) start_simulated "$prefs" ;;
  esac
  desktop_spawn "$floor" >/dev/null 2>&1
  local base=$desktop_last_pid
  local app=$app_pid

  # A Dock that hides itself shows its lines only while the pointer is at the bottom edge.
  local simulated_hides=0
  [ "${IDLE_AUTOHIDE:-}" = 1 ] && [ "${IDLE_DOCK:-simulated}" = simulated ] && simulated_hides=1
  [ "$simulated_hides" = 1 ] && xdotool mousemove 200 "$(( $(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[2]}') - 1 ))"
  local lines=0
  for _ in $(seq 100); do
    lines=$(xdotool search --onlyvisible --name '^kestrelle-line ' 2>/dev/null | wc -l || true)
    [ "$lines" -ge 6 ] && break
    sleep 0.1
  done
  [ "$lines" -eq 6 ] || { echo "expected 6 line windows, found $lines" >&2; exit 1; }
  if [ "$simulated_hides" = 1 ]; then
    # Then away: the Dock slides off and is measured hidden, with no line left on screen.
    xdotool mousemove 200 200
    sleep 2
    local shown
    shown=$(xdotool search --onlyvisible --name '^kestrelle-line ' 2>/dev/null | wc -l || true)
    [ "$shown" -eq 0 ] || { echo "the Dock hid, but $shown line windows stayed" >&2; exit 1; }
  fi
  sleep 5

  local app0 appm0 base0 t0 app1 appm1 base1 t1 dock0=0 dock1=0
  # Kestrelle's own helper processes (the one that holds the edit zones' buttons, over a shell
  # that takes the pointer), found by their parent's pid: their share is shown beside its own.
  local helpers helper0=0 helper1=0 helper_rss=0 h
  helpers=$(pgrep -P "$app" || true)
  local dock_pid=${desktop_plank_pid:-${desktop_gnome_pid:-${desktop_cinnamon_pid:-$desktop_plasma_pid}}} dock_name
  dock_name=$([ -n "$desktop_plank_pid" ] && echo plank || { [ -n "$desktop_gnome_pid" ] && echo gnome-shell || { [ -n "$desktop_cinnamon_pid" ] && echo cinnamon || echo plasmashell; }; })
  for h in $helpers; do helper0=$((helper0 + $(cpu_ns "$h"))); done
  app0=$(cpu_ns "$app")
  appm0=$(main_ns "$app")
  base0=$(cpu_ns "$base")
  [ -z "$dock_pid" ] || dock0=$(dock_ns "$dock_pid")
  t0=$(date +%s%N)
  sleep "$seconds"
  app1=$(cpu_ns "$app")
  appm1=$(main_ns "$app")
  for h in $helpers; do
    helper1=$((helper1 + $(cpu_ns "$h")))
    helper_rss=$((helper_rss + $(rss_kb "$h")))
  done
  base1=$(cpu_ns "$base")
  [ -z "$dock_pid" ] || dock1=$(dock_ns "$dock_pid")
  t1=$(date +%s%N)
  local app_rss base_rss load label
  app_rss=$(rss_kb "$app")
  base_rss=$(rss_kb "$base")
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  label=$([ "$compositor" = 1 ] && echo "xcompmgr" || echo "no compositor")
  [ -z "$desktop_plank_pid" ] || label="$label, plank"
  [ -z "$desktop_cinnamon_pid" ] || label="cinnamon"
  [ -z "$desktop_plasma_pid" ] || label="kwin_x11, plasma"
  if [ -n "$desktop_gnome_pid" ]; then
    label="gnome-shell, $([ "${IDLE_AUTOHIDE:-}" = 1 ] && echo "dock may hide" || echo "dock fixed")"
  fi

  awk -v a="$((app1 - app0))" -v m="$((appm1 - appm0))" -v b="$((base1 - base0))" \
    -v t="$((t1 - t0))" -v ar="$app_rss" -v br="$base_rss" -v s="$seconds" -v load="$load" \
    -v label="$label" -v d="$((dock1 - dock0))" -v dock="$dock_pid" -v dn="$dock_name" \
    -v h="$((helper1 - helper0))" -v hn="$(echo $helpers | wc -w)" -v hr="$helper_rss" 'BEGIN {
    printf "idle %ds, %-13s: kestrelle cpu %.3f%% (main thread %.3f%%) rss %.1f MB | floor cpu %.3f%% rss %.1f MB | rss %.2fx floor",
      s, label, 100 * a / t, 100 * m / t, ar / 1024, 100 * b / t, br / 1024, ar / br
    if (hn > 0) printf " | its %d helper(s) cpu %.3f%% rss %.1f MB", hn, 100 * h / t, hr / 1024
    if (dock != "") printf " | %s itself cpu %.3f%%", dn, 100 * d / t
    printf " | load %s\n", load
  }'
  stop_all
}

# Dash-to-Dock runs inside the shell, which always composites, and so do Cinnamon and kwin: one row.
[ "${IDLE_DOCK:-}" != dash-to-dock ] || IDLE_COMPOSITOR=1
[ "${IDLE_DOCK:-}" != cinnamon ] || IDLE_COMPOSITOR=1
[ "${IDLE_DOCK:-}" != plasma ] || IDLE_COMPOSITOR=1
case "${IDLE_COMPOSITOR:-both}" in
  1) measure 1 ;;
  0) measure 0 ;;
  *) measure 1 && measure 0 ;;
esac
