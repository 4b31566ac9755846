#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The Kestrelle developers
"""GNOME Shell's own services that a private session uses when no user session runs around it.

  gnome_shell.py screenshot PATH       the screen as the shell draws it, as a PNG at PATH
  gnome_shell.py scale N [physical]    the first monitor's scale from now on (logical layout
                                       unless "physical"); fails when the mode does not allow N
  gnome_shell.py alt-click X Y         Alt held, the pointer to X,Y (logical pixels), a click
                                       there, Alt released: input as the shell hears a user's,
                                       through its remote desktop service
  gnome_shell.py click X Y             the same with no key held

Input that xdotool gives XWayland (XTEST) goes straight to the X window under the X pointer, past
the shell's own chrome and keyboard focus: it proves nothing of what a user's input does there.

Under Wayland the X root holds none of the shell's drawing, so a screenshot comes from the shell;
it serves org.gnome.Shell.Screenshot only to the holder of the name org.gnome.Screenshot (the
screenshot tool's), which this takes on the session bus first. Exit status 1 on failure.
"""
import sys
import time

from gi.repository import Gio, GLib

SCREENSHOT_TOOL = "org.gnome.Screenshot"
DISPLAY_CONFIG = ("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                  "org.gnome.Mutter.DisplayConfig")
LOGICAL, PHYSICAL = 1, 2
TEMPORARY = 1


def call(bus, dest, path, interface, method, args, reply=None):
    return bus.call_sync(dest, path, interface, method, args,
                         GLib.VariantType(reply) if reply else None, 0, 20000, None)


def screenshot(bus, path):
    call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
         "RequestName", GLib.Variant("(su)", (SCREENSHOT_TOOL, 4)))
    ok, _ = call(bus, "org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                 "org.gnome.Shell.Screenshot", "Screenshot",
                 GLib.Variant("(bbs)", (False, False, path)), "(bs)").unpack()
    return ok


def scale(bus, factor, layout):
    serial, monitors, _, properties = call(bus, *DISPLAY_CONFIG, "GetCurrentState",
                                           None).unpack()
    monitor, modes, _ = monitors[0]
    mode = next(m for m in modes if m[6].get("is-current"))
    if not any(abs(s - factor) < 0.01 for s in mode[5]):
        print(f"scale {factor} not offered for {mode[0]}: {mode[5]}", file=sys.stderr)
        return False
    # The layout mode can change only with the experimental feature 'scale-monitor-framebuffer';
    # without it the shell lays monitors out in physical pixels.
    options = {}
    if properties.get("supports-changing-layout-mode"):
        options["layout-mode"] = GLib.Variant("u", layout)
    elif properties.get("layout-mode", PHYSICAL) != layout:
        print("the layout mode cannot change: org.gnome.mutter experimental-features lacks "
              "'scale-monitor-framebuffer'", file=sys.stderr)
        return False
    config = [(0, 0, float(factor), 0, True, [(monitor[0], mode[0], {})])]
    call(bus, *DISPLAY_CONFIG, "ApplyMonitorsConfig",
         GLib.Variant("(uua(iiduba(ssa{sv}))a{sv})", (serial, TEMPORARY, config, options)))
    return True


REMOTE_DESKTOP = ("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                  "org.gnome.Mutter.RemoteDesktop")
SESSION = "org.gnome.Mutter.RemoteDesktop.Session"
ALT_L = 0xffe9
BUTTON_LEFT = 0x110  # the kernel's BTN_LEFT


def click(bus, x, y, alt):
    (path,) = call(bus, *REMOTE_DESKTOP, "CreateSession", None, "(o)").unpack()

    def session(method, args=None):
        call(bus, REMOTE_DESKTOP[0], path, SESSION, method, args)

    session("Start")
    try:
        if alt:
            session("NotifyKeyboardKeysym", GLib.Variant("(ub)", (ALT_L, True)))
        # Absolute motion needs a screen cast stream; relative motion from the top-left corner,
        # where a long move left and up leaves the pointer, needs none. Mutter 48 drops the first
        # motion of a session: the move to the corner is sent twice (a second one changes
        # nothing where the first arrived).
        for _ in range(2):
            session("NotifyPointerMotionRelative", GLib.Variant("(dd)", (-100000.0, -100000.0)))
            time.sleep(0.1)
        session("NotifyPointerMotionRelative", GLib.Variant("(dd)", (float(x), float(y))))
        time.sleep(1.0)
        session("NotifyPointerButton", GLib.Variant("(ib)", (BUTTON_LEFT, True)))
        time.sleep(0.2)
        session("NotifyPointerButton", GLib.Variant("(ib)", (BUTTON_LEFT, False)))
        time.sleep(0.5)
    finally:
        if alt:
            session("NotifyKeyboardKeysym", GLib.Variant("(ub)", (ALT_L, False)))
        session("Stop")
    return True


def main(argv):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    if len(argv) == 3 and argv[1] == "screenshot":
        return 0 if screenshot(bus, argv[2]) else 1
    if len(argv) in (3, 4) and argv[1] == "scale":
        layout = PHYSICAL if argv[3:] == ["physical"] else LOGICAL
        return 0 if scale(bus, float(argv[2]), layout) else 1
    if len(argv) == 4 and argv[1] in ("alt-click", "click"):
        return 0 if click(bus, int(argv[2]), int(argv[3]), argv[1] == "alt-click") else 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except GLib.Error as error:
        print(error.message, file=sys.stderr)
        sys.exit(1)
