#!/usr/bin/python3
"""An application's windows as the accessibility bus tells them, for the tests and by hand.

usage: app_tree.py NAME          every node of the application NAME (as its accessible name
                                 reads, "Kestrelle"), one JSON object a line: the window's name,
                                 depth, role, name, description and the states that matter
                                 (focused, selected, checked, showing, focusable)
       app_tree.py NAME --focus  the focused nodes alone (a list and its focused item), the same
                                 way; exit status 1 without one

Exit status 2 when no such application is on the bus.
"""
import json
import sys

import pyatspi

STATES = {
    "focused": pyatspi.STATE_FOCUSED,
    "selected": pyatspi.STATE_SELECTED,
    "checked": pyatspi.STATE_CHECKED,
    "showing": pyatspi.STATE_SHOWING,
    "focusable": pyatspi.STATE_FOCUSABLE,
}


# Role names the bus has renamed between releases (at-spi2-core 2.56 reads "button" for what
# 2.46 calls "push button"): told by the role's number, under the older name, so the tests
# compare one name on every release.
RENAMED = {pyatspi.ROLE_PUSH_BUTTON: "push button"}


def role_name(node):
    return RENAMED.get(node.getRole(), node.getRoleName())


def describe(node, window, depth):
    states = node.getState()
    return {
        "window": window,
        "depth": depth,
        "role": role_name(node),
        "name": node.name or "",
        "description": node.description or "",
        **{key: states.contains(state) for key, state in STATES.items()},
    }


def walk(node, window, depth=0):
    if node is None or depth > 30:
        return
    yield describe(node, window, depth)
    for child in node:
        yield from walk(child, window, depth + 1)


def main():
    name = sys.argv[1]
    apps = [a for a in pyatspi.Registry.getDesktop(0) if a is not None and a.name == name]
    if not apps:
        return 2
    nodes = [n for app in apps for window in app for n in walk(window, window.name or "")]
    if "--focus" in sys.argv[2:]:
        nodes = [n for n in nodes if n["focused"]]
        if not nodes:
            return 1
    for n in nodes:
        print(json.dumps(n, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main())
