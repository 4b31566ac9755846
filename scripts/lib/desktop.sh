# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The Kestrelle developers
# shellcheck shell=bash disable=SC2034
# A private desktop for the scripts, sourced: a temporary set of folders, an Xvfb display, a
# compositor, a session bus of its own and Plank on it. Every program it starts is remembered by
# pid and ended by pid, newest first, so that no program outlives the display or the bus it runs
# on. desktop_cleanup runs on EXIT, INT and TERM; a script with more to tidy traps its own function
# and calls desktop_cleanup from it.
#
#   source scripts/lib/desktop.sh
#   desktop_folders "$(mktemp -d)"       # XDG folders, the simulated Dock's root
#   desktop_start --compositor           # Xvfb (1440x900 unless --size WxH) and xcompmgr
#   desktop_spawn "$bin/kestrelle-dock"  # any program, ended with the desktop
#   desktop_bus_start                    # a session bus, with HOME in the folders
#   desktop_plank_launcher mail Mail "$icon"; desktop_plank_start icon-size 48
#   desktop_gnome_app mail Mail '#e5a50a'; desktop_gnome_start dash-max-icon-size 32
#                                        # GNOME Shell with Dash-to-Dock, after desktop_bus_start
#   desktop_gnome_start --wayland        # the same on its headless Wayland session: no Xvfb,
#                                        # DISPLAY and XAUTHORITY those of its XWayland
#   desktop_gnome_screenshot "$png"      # the screen as the shell draws it
#   desktop_gnome_app mail Mail '#e5a50a'; desktop_cinnamon_start
#                                        # Cinnamon with those apps pinned to its panel, after
#                                        # desktop_bus_start
#   desktop_gnome_app mail Mail '#e5a50a'; desktop_plasma_start
#                                        # kwin_x11 and plasmashell, those apps the launchers of a
#                                        # bottom panel's task manager, after desktop_bus_start

desktop_pids=()
desktop_root=
desktop_plank_items=()
desktop_plank_pid=
desktop_gnome_apps=()
desktop_gnome_pid=
desktop_cinnamon_pid=
desktop_plasma_pid=

desktop_cleanup() {
  local i
  for ((i = ${#desktop_pids[@]} - 1; i >= 0; i--)); do
    kill "${desktop_pids[i]}" 2>/dev/null || true
    wait "${desktop_pids[i]}" 2>/dev/null || true
  done
  desktop_pids=()
  desktop_plank_items=()
  desktop_plank_pid=
  desktop_gnome_apps=()
  desktop_gnome_pid=
  desktop_cinnamon_pid=
  desktop_plasma_pid=
}
trap desktop_cleanup EXIT INT TERM

# desktop_spawn PROGRAM ARGS...: starts it in the background, ended with the desktop; its pid in
# desktop_last_pid. Redirections given to the call are the program's.
desktop_spawn() {
  "$@" &
  desktop_last_pid=$!
  desktop_pids+=("$desktop_last_pid")
}

# desktop_folders ROOT: the XDG folders and the simulated Dock's root inside ROOT, and no theme of
# the real session.
desktop_folders() {
  desktop_root=$1
  export XDG_CONFIG_HOME="$desktop_root/config" XDG_DATA_HOME="$desktop_root/data"
  export XDG_RUNTIME_DIR="$desktop_root/runtime" KESTRELLE_SIM_ROOT="$desktop_root/sim-root"
  mkdir -p "$XDG_CONFIG_HOME/kestrelle/Preferences" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  unset QT_QPA_PLATFORMTHEME
}

# desktop_start [--compositor] [--size WxH] [--nested]: Xvfb on the first free display (it names
# it itself), exported as DISPLAY, with xcompmgr when asked. --nested: Xephyr instead, a display
# of its own shown as one window on the DISPLAY of the call.
desktop_start() {
  local compositor=0 size=1440x900 fd num nested=0 server
  while [ $# -gt 0 ]; do
    case "$1" in
      --compositor) compositor=1 ;;
      --size) size=$2; shift ;;
      --nested) nested=1 ;;
      *) echo "desktop_start: unknown option $1" >&2; exit 2 ;;
    esac
    shift
  done
  if [ "$nested" = 1 ]; then
    server=(Xephyr -title "Kestrelle demo" -no-host-grab -screen "${size}x24")
  else
    server=(Xvfb -screen 0 "${size}x24")
  fi
  exec {fd}<> <(:)
  desktop_spawn "${server[@]}" -displayfd "$fd" -nolisten tcp >/dev/null 2>&1
  read -r -t 10 num <&"$fd" || { echo "${server[0]} did not start" >&2; exit 1; }
  exec {fd}<&-
  export DISPLAY=":$num"
  [ "$compositor" = 0 ] || desktop_spawn xcompmgr >/dev/null 2>&1
}

# desktop_bus_start: a session bus of its own; it and the services it starts (dconf, bamf) keep
# everything in the folders, and no accessibility bus is started.
desktop_bus_start() {
  export HOME="$desktop_root/home" XDG_CACHE_HOME="$desktop_root/home/.cache" NO_AT_BRIDGE=1
  mkdir -p "$XDG_CACHE_HOME"
  unset GSETTINGS_BACKEND
  local busfd
  exec {busfd}< <(exec dbus-daemon --session --print-address --nofork)
  desktop_pids+=($!)
  read -r -t 10 DBUS_SESSION_BUS_ADDRESS <&"$busfd" || { echo "no session bus" >&2; exit 1; }
  export DBUS_SESSION_BUS_ADDRESS
}

# desktop_plank_launcher ID NAME ICON: an application ID.desktop and Plank's launcher for it, in
# Plank's order of the calls.
desktop_plank_launcher() {
  local id=$1 name=$2 icon=$3
  local apps="$XDG_DATA_HOME/applications" launchers="$XDG_CONFIG_HOME/plank/dock1/launchers"
  mkdir -p "$apps" "$launchers"
  printf '[Desktop Entry]\nType=Application\nName=%s\nExec=/bin/true\nIcon=%s\n' \
    "$name" "$icon" >"$apps/$id.desktop"
  printf '[PlankDockItemPreferences]\nLauncher=file://%s\n' "$apps/$id.desktop" \
    >"$launchers/$id.dockitem"
  desktop_plank_items+=("'$id.dockitem'")
}

# desktop_plank_start [KEY VALUE]...: Plank on the bus with the launchers given, shown and
# without zoom, and the further keys of its settings; waits until it answers. Its pid in
# desktop_plank_pid.
desktop_plank_start() {
  local schema=net.launchpad.plank.dock.settings:/net/launchpad/plank/docks/dock1/
  gsettings set "$schema" dock-items "[$(IFS=,; echo "${desktop_plank_items[*]}")]"
  gsettings set "$schema" hide-mode "'none'"
  gsettings set "$schema" zoom-enabled false
  while [ $# -ge 2 ]; do
    gsettings set "$schema" "$1" "$2"
    shift 2
  done
  desktop_spawn plank >/dev/null 2>&1
  desktop_plank_pid=$desktop_last_pid
  for _ in $(seq 50); do
    gdbus call --session --dest net.launchpad.plank --object-path /net/launchpad/plank/dock1 \
      --method net.launchpad.plank.Items.GetPersistentApplications >/dev/null 2>&1 && break
    sleep 0.2
  done
}

# desktop_gnome_app ID NAME COLOUR: an application ID.desktop with a square icon of one colour
# (found again on a screenshot), pinned to Dash-to-Dock in the order of the calls.
desktop_gnome_app() {
  local id=$1 name=$2 colour=$3
  local apps="$XDG_DATA_HOME/applications" icons="$desktop_root/icons"
  mkdir -p "$apps" "$icons"
  convert -size 128x128 "xc:$colour" "$icons/$id.png"
  printf '[Desktop Entry]\nType=Application\nName=%s\nExec=/bin/true\nIcon=%s\n' \
    "$name" "$icons/$id.png" >"$apps/$id.desktop"
  desktop_gnome_apps+=("'$id.desktop'")
}

# desktop_gnome_start [KEY VALUE]...: GNOME Shell as an X11 window manager on the display, with
# Dash-to-Dock fixed at the bottom and the apps given as its favourites, and the further keys of
# Dash-to-Dock's settings; waits until the dock's buttons are on the accessibility bus. The shell
# asks the login manager on the system bus for its seat: a second private bus stands in for it.
# Its pid in desktop_gnome_pid.
# --wayland [--size WxH[,WxH...]]: GNOME's Wayland session instead, headless with a virtual
# monitor of each size (one of 1440x900), left to right, and no desktop_start before it; X
# clients (Kestrelle) reach the XWayland it starts, whose DISPLAY and XAUTHORITY are exported.
desktop_gnome_start() {
  local busfd dock=org.gnome.shell.extensions.dash-to-dock wayland=0 size=1440x900
  if [ "${1:-}" = --wayland ]; then
    wayland=1
    shift
    if [ "${1:-}" = --size ]; then
      size=$2
      shift 2
    fi
  fi
  exec {busfd}< <(exec dbus-daemon --session --print-address --nofork)
  desktop_pids+=($!)
  read -r -t 10 DBUS_SYSTEM_BUS_ADDRESS <&"$busfd" || { echo "no system bus" >&2; exit 1; }
  export DBUS_SYSTEM_BUS_ADDRESS
  # The shell and the dock speak on the accessibility bus only with the toolkit's bridge on.
  unset NO_AT_BRIDGE
  gsettings set org.gnome.desktop.interface toolkit-accessibility true
  gsettings set org.gnome.shell enabled-extensions "['dash-to-dock@micxgx.gmail.com']"
  gsettings set org.gnome.shell favorite-apps "[$(IFS=,; echo "${desktop_gnome_apps[*]}")]"
  # No welcome tour, and no notice that locking the screen needs GNOME's display manager (the
  # shell gives it once, and marks it given with this file).
  gsettings set org.gnome.shell welcome-dialog-last-shown-version "'999'"
  mkdir -p "$XDG_DATA_HOME/gnome-shell"
  touch "$XDG_DATA_HOME/gnome-shell/lock-warning-shown"
  # No hot corner: a pointer passing the top-left corner would open the overview.
  gsettings set org.gnome.desktop.interface enable-hot-corners false
  gsettings set $dock dock-fixed true
  gsettings set $dock intellihide false
  gsettings set $dock autohide false
  gsettings set $dock disable-overview-on-startup true
  gsettings set $dock dock-position "'BOTTOM'"
  gsettings set $dock dash-max-icon-size 48
  while [ $# -ge 2 ]; do
    gsettings set $dock "$1" "$2"
    shift 2
  done
  if [ "$wayland" = 1 ]; then
    unset DISPLAY WAYLAND_DISPLAY
    local monitors=() one
    for one in ${size//,/ }; do monitors+=(--virtual-monitor "$one"); done
    XDG_SESSION_TYPE=wayland desktop_spawn gnome-shell --wayland --headless "${monitors[@]}" \
      >"$desktop_root/gnome-shell.log" 2>&1
  else
    XDG_SESSION_TYPE=x11 desktop_spawn gnome-shell --x11 --replace \
      >"$desktop_root/gnome-shell.log" 2>&1
  fi
  desktop_gnome_pid=$desktop_last_pid
  local _
  for _ in $(seq 120); do
    [ "$wayland" = 0 ] || [ -n "${DISPLAY:-}" ] || desktop_gnome_xwayland || { sleep 0.5; continue; }
    # The whole answer, not `| grep -q`: under a caller's pipefail, grep leaving after the first
    # line ends the reader with a broken pipe, and a dock of many buttons never counted as shown.
    # shellcheck disable=SC2119
    [ -n "$(desktop_gnome_buttons)" ] && return 0
    sleep 0.5
  done
  echo "GNOME Shell's dock did not show (log: $desktop_root/gnome-shell.log)" >&2
  return 1
}

# desktop_gnome_xwayland: DISPLAY and XAUTHORITY of the XWayland the Wayland shell started, read
# from its command line ("Xwayland :N -rootless ... -auth FILE ..."), exported once it answers.
desktop_gnome_xwayland() {
  local task children child args display='' auth='' i
  for task in /proc/"$desktop_gnome_pid"/task/*; do
    read -ra children <"$task/children" 2>/dev/null || true
    for child in "${children[@]}"; do
      mapfile -d '' args <"/proc/$child/cmdline" 2>/dev/null || continue
      [[ "${args[0]:-}" == *Xwayland ]] || continue
      for ((i = 1; i < ${#args[@]}; i++)); do
        [[ "${args[i]}" == :* ]] && display=${args[i]}
        [ "${args[i]}" = -auth ] && auth=${args[i + 1]:-}
      done
    done
  done
  [ -n "$display" ] || return 1
  DISPLAY=$display XAUTHORITY=$auth xdpyinfo >/dev/null 2>&1 || return 1
  export DISPLAY=$display XAUTHORITY=$auth
}

# desktop_gnome_screenshot PNG: the screen as the shell draws it (under Wayland the X root holds
# none of the shell's drawing).
desktop_gnome_screenshot() {
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/gnome_shell.py" screenshot "$1"
}

# desktop_gnome_buttons [--json]: the dock's showing buttons as the accessibility bus tells them,
# one a line in the dock's order: name, x, y, width, height in screen pixels (with --json, the
# tree as recorded for the tests). The system's Python, which holds pyatspi, whatever python3
# comes first on the path.
# shellcheck disable=SC2120
desktop_gnome_buttons() {
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/dock_buttons.py" "$@" 2>/dev/null
}

# desktop_cinnamon_start: Cinnamon on its muffin as the display's window manager, after
# desktop_bus_start, with a second private bus standing in for the system bus, the apps of
# desktop_gnome_app pinned to its panel's grouped window list (its settings file written before
# the first start: the applet fills in the rest from its schema) and the panel at the bottom, 40
# px high. Returns once the panel answers Eval with its buttons.
desktop_cinnamon_start() {
  local busfd list="$XDG_CONFIG_HOME/cinnamon/spices/grouped-window-list@cinnamon.org" pinned _
  exec {busfd}< <(exec dbus-daemon --session --print-address --nofork)
  desktop_pids+=($!)
  read -r -t 10 DBUS_SYSTEM_BUS_ADDRESS <&"$busfd" || { echo "no system bus" >&2; exit 1; }
  export DBUS_SYSTEM_BUS_ADDRESS
  pinned=$(IFS=,; echo "${desktop_gnome_apps[*]}")
  mkdir -p "$list"
  printf '{"pinned-apps": {"type": "generic", "default": [], "value": [%s]}}\n' \
    "${pinned//\'/\"}" >"$list/2.json"
  gsettings set org.cinnamon panels-enabled "['1:0:bottom']"
  gsettings set org.cinnamon panels-height "['1:40']"
  XDG_SESSION_TYPE=x11 XDG_CURRENT_DESKTOP=X-Cinnamon desktop_spawn cinnamon --replace \
    >"$desktop_root/cinnamon.log" 2>&1
  desktop_cinnamon_pid=$desktop_last_pid
  for _ in $(seq 120); do
    gdbus call --session -d org.Cinnamon -o /org/Cinnamon -m org.Cinnamon.Eval \
      "imports.ui.appletManager.getRunningInstancesForUuid('grouped-window-list@cinnamon.org')[0].getCurrentAppList().appList.length" \
      2>/dev/null | grep -qv "'0'" && return 0
    sleep 0.5
  done
  echo "Cinnamon's panel did not show (log: $desktop_root/cinnamon.log)" >&2
  return 1
}

# desktop_plasma_start [THICKNESS]: kwin_x11 as the display's window manager and plasmashell, after
# desktop_bus_start, with one panel at the bottom (44 px unless given) holding an Icons-only Task
# Manager whose launchers are the apps of desktop_gnome_app. plasmashell exports its tree only with
# QT_LINUX_ACCESSIBILITY_ALWAYS_ON and the accessibility bus named on the root window, which a
# session manager would write: both are given, and the accessibility bus is let start. Returns once
# the task manager's buttons are on that bus. Its pid in desktop_plasma_pid.
desktop_plasma_start() {
  local thickness=${1:-44} launchers=() id address _
  for id in "${desktop_gnome_apps[@]}"; do
    id=${id//\'/}
    launchers+=("applications:$id")
  done
  unset NO_AT_BRIDGE
  export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5
  printf '%s\n' "[Containments][1]" "activityId=" "formfactor=2" "immutability=1" "lastScreen=0" \
    "location=4" "plugin=org.kde.panel" "" "[Containments][1][Applets][2]" "immutability=1" \
    "plugin=org.kde.plasma.icontasks" "" "[Containments][1][Applets][2][Configuration][General]" \
    "launchers=$(IFS=,; echo "${launchers[*]}")" "" "[Containments][1][General]" "AppletOrder=2" \
    >"$XDG_CONFIG_HOME/plasma-org.kde.plasma.desktop-appletsrc"
  printf '%s\n' "[PlasmaViews][Panel 1]" "floating=0" "" "[PlasmaViews][Panel 1][Defaults]" \
    "thickness=$thickness" >"$XDG_CONFIG_HOME/plasmashellrc"
  desktop_spawn kwin_x11 --replace >"$desktop_root/kwin.log" 2>&1
  address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress) || { echo "no accessibility bus" >&2; return 1; }
  xprop -root -f AT_SPI_BUS 8s -set AT_SPI_BUS "${address// /}"
  # Both answering before plasmashell asks: it gives up its panels when the activity manager
  # comes late.
  dbus-send --bus="${address// /}" --print-reply --dest=org.a11y.atspi.Registry \
    /org/a11y/atspi/accessible/root org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1 || true
  dbus-send --session --print-reply --dest=org.kde.ActivityManager /ActivityManager \
    org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1 || true
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 desktop_spawn plasmashell --no-respawn \
    >"$desktop_root/plasmashell.log" 2>&1
  desktop_plasma_pid=$desktop_last_pid
  for _ in $(seq 120); do
    [ "$(/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/plasma_buttons.py" 2>/dev/null |
      grep -c $'\tLaunch ')" -ge "${#launchers[@]}" ] && return 0
    sleep 0.5
  done
  echo "plasmashell's task manager did not show (log: $desktop_root/plasmashell.log)" >&2
  return 1
}
