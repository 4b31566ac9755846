#!/usr/bin/python3
"""Dash-to-Dock's buttons as GNOME Shell tells them on the accessibility bus.

One line per showing button, in the dock's order: name, x, y, width, height in screen pixels,
tab-separated; with --json, the tree as recorded for the tests (name, showing, extents per
button); with --all, every dock (one per monitor with Dash-to-Dock's multi-monitor setting), its
number a sixth field. Exit status 1 when no dock is found. With --top-bar, the same lines for the named menus of
the top bar (the app menu, tray icons, the system menu), from left to right.

The shell's hidden overview holds copies of the dock's buttons; only the SHOWING subtree is
walked, which also keeps the walk short (the whole shell is about 1,600 objects). The dock is the
container whose children hold the most named buttons and the "Show Applications" toggle or the
"Trash" button among them.
"""
import json
import sys

import pyatspi

DOCK_MARKS = {"Show Applications", "Trash"}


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
        for button, container in buttons(app):
            groups.setdefault(container, []).append(button)
        # A dock's launchers and its Show Applications toggle may sit in sibling containers:
        # the marks tell the dock's groups, which come in tree order.
        marked = [g for g in groups.values() if any(b.name in DOCK_MARKS for b in g)]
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


def main():
    if "--top-bar" in sys.argv[1:]:
        for r in top_bar():
            print(f"{r['name']}\t{r['x']}\t{r['y']}\t{r['width']}\t{r['height']}")
        return 0
    if "--all" in sys.argv[1:]:
        found = [g for g in docks() if len(g) > 1]
        for index, group in enumerate(found):
            for b in group:
                e = b.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                print(f"{b.name}\t{e.x}\t{e.y}\t{e.width}\t{e.height}\t{index}")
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
        for r in rows:
            print(f"{r['name']}\t{r['x']}\t{r['y']}\t{r['width']}\t{r['height']}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
