#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The Kestrelle developers
# Records what GNOME Shell's Dash-to-Dock shows on the accessibility bus, for
# tests/unit/recorded_docks_test.cpp. Run it with the system's python3 (python3-pyatspi) inside a
# running GNOME Shell session (the environment of its session bus, toolkit-accessibility on):
#
#   /usr/bin/python3 tests/data/hosts/record_dash_to_dock.py > tests/data/hosts/dash-to-dock-bottom-48.tsv
#
# Fields are tab-separated. The expected gaps come from the icons the shell draws (the innermost
# square below each button), not from Kestrelle's code: a line's centre halfway between two
# icons, its middle across the icon's, its length the icon's less two points at each end. On X11
# the shell draws at GNOME's scaling-factor and the bus speaks the screen's pixels, where Qt
# places windows in points (pixels over the same factor, the Xft.dpi GNOME's settings daemon
# gives): buttons and icons are recorded in pixels, the gaps in points.
import os
import subprocess
import sys

import pyatspi


def gsetting(schema, key):
    return subprocess.run(["gsettings", "get", schema, key], capture_output=True, text=True).stdout.strip()


def extents(acc):
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (e.x, e.y, e.width, e.height)


def showing(acc):
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def icon_of(button):
    """The smallest SHOWING square below the button: the icon as drawn."""
    best, frontier = None, [button]
    for _ in range(4):
        nxt = []
        for a in frontier:
            for c in a:
                if c is None or not showing(c):
                    continue
                x, y, w, h = extents(c)
                if w == h and w > 8 and (best is None or w < best[2]):
                    best = (x, y, w, h)
                nxt.append(c)
        frontier = nxt
    return best


def inside(button):
    """Everything SHOWING below the button, in the tree's order: what Kestrelle measures the icon
    from (one GetMatches, then the extents of each)."""
    c = button.queryCollection()
    rule = c.createMatchRule(pyatspi.StateSet(pyatspi.STATE_SHOWING).raw(), c.MATCH_ALL, "", c.MATCH_ALL,
                             [], c.MATCH_ANY, "", c.MATCH_ALL, False)
    return [extents(a) for a in c.getMatches(rule, c.SORT_ORDER_CANONICAL, 32, True)]


def docks(shell):
    c = shell.queryCollection()
    rule = c.createMatchRule(pyatspi.StateSet(pyatspi.STATE_SHOWING).raw(), c.MATCH_ALL, "", c.MATCH_ALL,
                             [pyatspi.ROLE_TOGGLE_BUTTON], c.MATCH_ANY, "", c.MATCH_ALL, False)
    for toggle in c.getMatches(rule, c.SORT_ORDER_CANONICAL, 0, True):
        container = toggle.parent.parent
        cc = container.queryCollection()
        both = cc.createMatchRule(pyatspi.StateSet(pyatspi.STATE_SHOWING).raw(), cc.MATCH_ALL, "", cc.MATCH_ALL,
                                  [pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON], cc.MATCH_ANY, "",
                                  cc.MATCH_ALL, False)
        buttons = cc.getMatches(both, cc.SORT_ORDER_CANONICAL, 0, True)
        if any(b.getRole() == pyatspi.ROLE_PUSH_BUTTON and b.name for b in buttons):
            yield buttons


def recorded(path):
    """Private folders of the recording session shown as /recorded/..."""
    for var in ("XDG_DATA_HOME",):
        base = os.environ.get(var)
        if base and path.startswith(base + "/"):
            return "/recorded/data" + path[len(base):]
    return path


def main():
    desktop = pyatspi.Registry.getDesktop(0)
    shell = next(a for a in desktop if a and a.name == "gnome-shell")
    out = sys.stdout
    position = gsetting("org.gnome.shell.extensions.dash-to-dock", "dock-position")
    size = gsetting("org.gnome.shell.extensions.dash-to-dock", "dash-max-icon-size")
    shell_version = subprocess.run(["gnome-shell", "--version"], capture_output=True, text=True).stdout.strip()
    out.write("# Dash-to-Dock on %s, %s at icon size %s (record_dash_to_dock.py).\n" % (shell_version, position, size))
    out.write("# favorite ID: favorite-apps; entry ID PATH NAME: desktop entries in search order;\n")
    out.write("# button NAME X Y W H: each SHOWING button below the dock, GetExtents, in tree order;\n")
    out.write("# inside NAME X Y W H: each SHOWING object below the button, in tree order;\n")
    out.write("# icon NAME X Y W H: the square the shell draws; gap LEFT-KEY ALONG ACROSS LENGTH\n")
    out.write("# scale N: GNOME's scaling-factor (pixels a point); buttons and icons in pixels, gaps in points\n")
    scale = int(gsetting("org.gnome.desktop.interface", "scaling-factor").split()[-1]) or 1
    out.write("scale\t%d\n" % scale)
    for fav in eval(gsetting("org.gnome.shell", "favorite-apps")):
        out.write("favorite\t%s\n" % fav)
    dirs = [os.environ.get("XDG_DATA_HOME", os.path.expanduser("~/.local/share"))]
    dirs += os.environ.get("XDG_DATA_DIRS", "/usr/local/share:/usr/share").split(":")
    entries = {}
    for d in dirs:
        apps = os.path.join(d, "applications")
        for root, _, files in sorted(os.walk(apps)):
            for f in sorted(files):
                if not f.endswith(".desktop"):
                    continue
                path = os.path.join(root, f)
                did = os.path.relpath(path, apps).replace("/", "-")
                name = ""
                group = False
                for line in open(path, encoding="utf-8", errors="replace"):
                    line = line.strip()
                    if line.startswith("["):
                        group = line == "[Desktop Entry]"
                    elif group and line.startswith("Name="):
                        name = line[5:]
                out.write("entry\t%s\t%s\t%s\n" % (did, recorded(path), name))
                if did not in entries and name:
                    entries[did] = (recorded(path), name)
    favs = eval(gsetting("org.gnome.shell", "favorite-apps"))
    by_fav = {entries[f][1]: entries[f][0] for f in favs if f in entries}
    by_name = {}
    for path, name in entries.values():
        by_name.setdefault(name, path)
    for buttons in docks(shell):
        named = []
        for b in buttons:
            out.write("button\t%s\t%d\t%d\t%d\t%d\n" % ((b.name,) + extents(b)))
            if b.name:
                for box in inside(b):
                    out.write("inside\t%s\t%d\t%d\t%d\t%d\n" % ((b.name,) + box))
                icon = icon_of(b)
                out.write("icon\t%s\t%d\t%d\t%d\t%d\n" % ((b.name,) + icon))
                named.append((b.name, icon))
        horizontal = len(named) < 2 or abs(named[1][1][0] - named[0][1][0]) > abs(named[1][1][1] - named[0][1][1])
        for (name, a), (_, b) in zip(named, named[1:]):
            key = by_fav.get(name) or by_name.get(name) or "title:" + name
            if horizontal:
                along, across = (a[0] + a[2] + b[0]) / 2.0, a[1] + a[3] / 2.0
            else:
                along, across = (a[1] + a[3] + b[1]) / 2.0, a[0] + a[2] / 2.0
            out.write("gap\t%s\t%.1f\t%.1f\t%d\n" % (key, along / scale, across / scale, a[2] / scale - 4))


main()
