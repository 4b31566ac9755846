#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The Kestrelle developers
"""Dash-to-Dock's buttons as GNOME Shell tells them on the accessibility bus.

One line per showing button, in the dock's order: name, x, y, width, height in screen pixels,
tab-separated; with --icons, four more fields: the icon drawn inside the button (x, y, width,
height; all 0 when none is found); with --json, the tree as recorded for the tests (name,
showing, extents per button); with --all, every dock (one per monitor with Dash-to-Dock's
multi-monitor setting), its number a last field. Exit status 1 when no dock is found. With
--top-bar, the same lines for the named menus of the top bar (the app menu, tray icons, the
system menu), from left to right.

The shell's hidden overview holds copies of the dock's buttons; only the SHOWING subtree is
walked, which also keeps the walk short (the whole shell is about 1,600 objects). A dock's
buttons lie below the grandparent of its toggle button (Show Applications, "Show Apps" on newer
shells): found by the role, which every version keeps, rather than by a name that changes. The
top bar's Activities toggle has no push buttons below its grandparent.
"""
import json
import sys

import pyatspi


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def buttons(node, path=()):
    """(button, the path of its grandparent) for every named showing button under node."""
    if len(path) > 40 or node is None or (path and not showing(node)):
        return
    role = node.getRole()
    if role in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON) and node.name:
        yield node, path[:-2]
        return
    for index, child in enumerate(node):
        yield from buttons(child, path + (index,))


def docks():
    """Every dock's buttons, in the shell's tree order."""
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None or app.name != "gnome-shell":
            continue
        groups = {}
        anchors = []
        for button, container in buttons(app):
            groups.setdefault(container, []).append(button)
            if button.getRole() == pyatspi.ROLE_TOGGLE_BUTTON:
                anchors.append(container)
        # The launchers sit deeper than the toggle, in a container of their own below the
        # toggle's grandparent: each such group with push buttons is a dock's, in tree order.
        marked = [g for c, g in groups.items()
                  if any(c[:len(a)] == a for a in anchors)
                  and any(b.getRole() == pyatspi.ROLE_PUSH_BUTTON for b in g)]
        if marked:
            return marked
    return []


def dock():
    found = docks()
    return max(found, key=len) if found else None


def top_bar():
    """The showing named menus along the top edge, where the top bar holds them."""
    desktop = pyatspi.Registry.getDesktop(0)
    found = []

    def walk(node, depth):
        if depth > 40 or node is None or (depth and not showing(node)):
            return
        if node.getRole() == pyatspi.ROLE_MENU and node.name:
            e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            if e.y == 0:
                found.append({"name": node.name, "x": e.x, "y": e.y,
                              "width": e.width, "height": e.height})
        for child in node:
            walk(child, depth + 1)

    for app in desktop:
        if app is not None and app.name == "gnome-shell":
            walk(app, 0)
    return sorted(found, key=lambda r: r["x"])


def extents(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (e.x, e.y, e.width, e.height)


def icon(button):
    """The icon as the shell draws it: the smallest square showing below the button (the running
    dots are far smaller, the padded box around the icon larger)."""
    x, y, w, h = extents(button)
    smallest = max(9, min(w, h) // 4)
    best = None
    c = button.queryCollection()
    rule = c.createMatchRule(pyatspi.StateSet(pyatspi.STATE_SHOWING).raw(), c.MATCH_ALL, "",
                             c.MATCH_ALL, [], c.MATCH_ANY, "", c.MATCH_ALL, False)
    for node in c.getMatches(rule, c.SORT_ORDER_CANONICAL, 32, True):
        ix, iy, iw, ih = extents(node)
        inside = ix >= x and iy >= y and ix + iw <= x + w and iy + ih <= y + h
        if iw == ih and iw >= smallest and inside and (best is None or iw < best[2]):
            best = (ix, iy, iw, ih)
    return best or (0, 0, 0, 0)


def fields(button, icons):
    row = (button.name,) + extents(button) + (icon(button) if icons else ())
    return "\t".join(str(f) for f in row)


def main():
    if "--top-bar" in sys.argv[1:]:
        for r in top_bar():
            print(f"{r['name']}\t{r['x']}\t{r['y']}\t{r['width']}\t{r['height']}")
        return 0
    icons = "--icons" in sys.argv[1:]
    if "--all" in sys.argv[1:]:
        found = [g for g in docks() if len(g) > 1]
        for index, group in enumerate(found):
            for b in group:
                print(f"{fields(b, icons)}\t{index}")
        return 0 if found else 1
    found = dock()
    if not found:
        return 1
    rows = []
    for b in found:
        e = b.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        rows.append({"name": b.name, "showing": True, "x": e.x, "y": e.y,
                     "width": e.width, "height": e.height})
    if "--json" in sys.argv[1:]:
        json.dump({"buttons": rows}, sys.stdout, indent=1)
        print()
    else:
        for b in found:
            print(fields(b, icons))
    return 0


if __name__ == "__main__":
    sys.exit(main())
