#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The Kestrelle developers
# How long Cinnamon's Eval takes for what the sort asks of it: the grouped window list's pinned
# apps read from its settings file and through Eval, and a new order written with one Eval
# (setValue, then the applet's updateFavorites), until its buttons stand in that order. Cinnamon
# runs on a private Xvfb with its own buses and folders; nothing of the caller's is touched.
#
#   scripts/cinnamon-eval.sh [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib/desktop.sh
source "$here/lib/desktop.sh"
rounds=${1:-40}

command -v cinnamon >/dev/null || { echo "cinnamon is not installed (scripts/setup.sh test)" >&2; exit 2; }
desktop_folders "$(mktemp -d)"
trap 'desktop_cleanup; rm -rf "$desktop_root"' EXIT INT TERM
desktop_start
desktop_bus_start
exec {sysfd}< <(exec dbus-daemon --session --print-address --nofork 2>/dev/null)
desktop_pids+=($!)
read -r -t 10 DBUS_SYSTEM_BUS_ADDRESS <&"$sysfd" || { echo "no system bus" >&2; exit 1; }
export DBUS_SYSTEM_BUS_ADDRESS
mkdir -p "$XDG_DATA_HOME/applications"
for app in term web edit mail calc paint files music; do
  printf '[Desktop Entry]\nType=Application\nName=%s\nExec=/bin/true\n' "$app" \
    >"$XDG_DATA_HOME/applications/kx-$app.desktop"
done
desktop_spawn cinnamon --replace >"$desktop_root/cinnamon.log" 2>&1

/usr/bin/python3 - "$rounds" <<'PY'
import json, statistics, sys, time
from gi.repository import Gio, GLib

rounds = int(sys.argv[1])
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
LIST = "imports.ui.appletManager.getRunningInstancesForUuid('grouped-window-list@cinnamon.org')[0]"

def ev(script):
    start = time.perf_counter()
    ok, out = bus.call_sync("org.Cinnamon", "/org/Cinnamon", "org.Cinnamon", "Eval",
                            GLib.Variant("(s)", (script,)), GLib.VariantType("(bs)"), 0, 5000,
                            None).unpack()
    return (time.perf_counter() - start) * 1000, ok, out

deadline = time.time() + 60
while True:
    try:
        if ev(LIST + ".instance_id")[1]:
            break
    except GLib.Error:
        pass
    if time.time() > deadline:
        sys.exit("Cinnamon's window list did not come up")
    time.sleep(0.2)
instance = json.loads(ev(LIST + ".instance_id")[2])
path = "%s/cinnamon/spices/grouped-window-list@cinnamon.org/%s.json" % (
    GLib.get_user_config_dir(), instance)

ids = ["kx-%s.desktop" % a for a in ("term", "web", "edit", "mail", "calc", "paint", "files", "music")]
read_pins = LIST + ".settings.getValue('pinned-apps')"
buttons = (LIST + ".getCurrentAppList().appList.filter((g) => g.groupState.isFavoriteApp)"
           ".map((g) => g.groupState.appId)")
write = ("(function () { const a = %s; a.settings.setValue('pinned-apps', %%s); a.updateFavorites();"
         " return a.settings.getValue('pinned-apps'); })()" % LIST)

cold = ev(write % json.dumps(ids))[0]
times = {"file": [], "read": [], "write": [], "shown": []}
for i in range(rounds):
    order = ids[i % len(ids):] + ids[:i % len(ids)]
    start = time.perf_counter()
    with open(path) as f:
        json.load(f)["pinned-apps"]["value"]
    times["file"].append((time.perf_counter() - start) * 1000)
    times["read"].append(ev(read_pins)[0])
    start = time.perf_counter()
    t, ok, out = ev(write % json.dumps(order))
    assert ok and json.loads(out) == order, out
    times["write"].append(t)
    while json.loads(ev(buttons)[2]) != order:
        pass
    times["shown"].append((time.perf_counter() - start) * 1000)

def line(name, values):
    print("%-44s median %7.2f ms  min %7.2f  max %7.2f" % (
        name, statistics.median(values), min(values), max(values)))

print("%d rounds, %d pinned apps" % (rounds, len(ids)))
line("the applet's file read and parsed", times["file"])
line("Eval: the pinned apps read", times["read"])
line("Eval: a new order set, saved and reloaded", times["write"])
line("  until the buttons stand in that order", times["shown"])
print("%-44s %7.2f ms" % ("the first write after the start", cold))
PY
