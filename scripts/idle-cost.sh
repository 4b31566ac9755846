#!/usr/bin/env bash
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
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${IDLE_SECONDS:-30}"

bash scripts/setup.sh >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release -j2 --target kestrelle kestrelle-dock idle_floor >/dev/null
bin="${KESTRELLE_BIN_DIR:-build/release}"
floor=build/release/bench/idle_floor

root=
pids=()
stop_all() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  pids=()
  [ -z "$root" ] || rm -rf "$root"
  root=
}
trap stop_all EXIT INT TERM

# Time on a CPU in nanoseconds (schedstat is exact; stat's ticks are 10 ms apart): every thread
# of a process, and its main thread alone. A thread that ends while measured takes its time
# along; Qt's threads here live as long as the program.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f\n", s}'; }
main_ns() { awk '{print $1}' "/proc/$1/schedstat"; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

# measure COMPOSITOR: one line of figures on a display of its own, with xcompmgr when 1.
measure() {
  local compositor=$1
  root=$(mktemp -d /tmp/kestrelle-idle.XXXXXX)
  export XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" XDG_RUNTIME_DIR="$root/runtime"
  export KESTRELLE_SIM_ROOT="$root/sim-root"
  mkdir -p "$XDG_CONFIG_HOME/kestrelle/Preferences" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  unset QT_QPA_PLATFORMTHEME KESTRELLE_FORCE_EDIT
  export QT_QPA_PLATFORM=xcb

  local fd num
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1440x900x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  read -r -t 10 num <&"$fd" || { echo "Xvfb did not start" >&2; exit 1; }
  exec {fd}<&-
  export DISPLAY=":$num"
  if [ "$compositor" = 1 ]; then
    xcompmgr >/dev/null 2>&1 &
    pids+=($!)
  fi

  local prefs="$XDG_CONFIG_HOME/kestrelle/Preferences"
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
  "$bin/kestrelle-dock" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    [ "$("$bin/kestrelle-dock" --list 2>/dev/null | wc -l)" -ge 23 ] && break
    sleep 0.1
  done
  "$bin/kestrelle" >/dev/null 2>&1 &
  local app=$!
  pids+=($app)
  "$floor" >/dev/null 2>&1 &
  local base=$!
  pids+=($base)

  # A Dock that hides itself shows its lines only while the pointer is at the bottom edge.
  [ "${IDLE_AUTOHIDE:-}" = 1 ] && xdotool mousemove 200 "$(( $(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[2]}') - 1 ))"
  local lines=0
  for _ in $(seq 100); do
    lines=$(xdotool search --onlyvisible --name '^kestrelle-line ' 2>/dev/null | wc -l || true)
    [ "$lines" -ge 6 ] && break
    sleep 0.1
  done
  [ "$lines" -eq 6 ] || { echo "expected 6 line windows, found $lines" >&2; exit 1; }
  if [ "${IDLE_AUTOHIDE:-}" = 1 ]; then
    # Then away: the Dock slides off and is measured hidden, with no line left on screen.
    xdotool mousemove 200 200
    sleep 2
    local shown
    shown=$(xdotool search --onlyvisible --name '^kestrelle-line ' 2>/dev/null | wc -l || true)
    [ "$shown" -eq 0 ] || { echo "the Dock hid, but $shown line windows stayed" >&2; exit 1; }
  fi
  sleep 5

  local app0 appm0 base0 t0 app1 appm1 base1 t1
  app0=$(cpu_ns "$app")
  appm0=$(main_ns "$app")
  base0=$(cpu_ns "$base")
  t0=$(date +%s%N)
  sleep "$seconds"
  app1=$(cpu_ns "$app")
  appm1=$(main_ns "$app")
  base1=$(cpu_ns "$base")
  t1=$(date +%s%N)
  local app_rss base_rss load label
  app_rss=$(rss_kb "$app")
  base_rss=$(rss_kb "$base")
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  label=$([ "$compositor" = 1 ] && echo "xcompmgr" || echo "no compositor")

  awk -v a="$((app1 - app0))" -v m="$((appm1 - appm0))" -v b="$((base1 - base0))" \
    -v t="$((t1 - t0))" -v ar="$app_rss" -v br="$base_rss" -v s="$seconds" -v load="$load" \
    -v label="$label" 'BEGIN {
    printf "idle %ds, %-13s: kestrelle cpu %.3f%% (main thread %.3f%%) rss %.1f MB | floor cpu %.3f%% rss %.1f MB | rss %.2fx floor | load %s\n",
      s, label, 100 * a / t, 100 * m / t, ar / 1024, 100 * b / t, br / 1024, ar / br, load
  }'
  stop_all
}

case "${IDLE_COMPOSITOR:-both}" in
  1) measure 1 ;;
  0) measure 0 ;;
  *) measure 1 && measure 0 ;;
esac
