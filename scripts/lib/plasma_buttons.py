#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The Kestrelle developers
"""plasmashell's panel buttons as it tells them on the accessibility bus.

One line per showing push button below a showing frame of plasmashell, in the tree's order:
name, description, x, y, width, height in screen pixels and the frame's number among the
showing frames, tab-separated. Exit status 1 when plasmashell is not on the bus or shows no
button. Qt's bridge has no Collection: the showing part of the tree is walked, which is small.
"""
import sys

import pyatspi


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def main():
    desktop = pyatspi.Registry.getDesktop(0)
    found = 0
    for app in desktop:
        if app is None or app.name != "plasmashell":
            continue
        frames = [f for f in app if f is not None and showing(f)]
        for number, frame in enumerate(frames):
            for button in frame:
                if button is None or button.getRole() != pyatspi.ROLE_PUSH_BUTTON:
                    continue
                if not showing(button):
                    continue
                e = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                print("\t".join([button.name, button.description or "", str(e.x), str(e.y),
                                 str(e.width), str(e.height), str(number)]))
                found += 1
    return 0 if found else 1


if __name__ == "__main__":
    sys.exit(main())
