// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

// The process that holds the edit zones' buttons on the X server for Kestrelle (ZoneGrab): the
// same program started again with `argument`, its standard input the owner's messages, its
// standard output what became of the presses it kept. It has a connection of its own and nothing
// else to do, so it answers every press at once whatever the owner is doing; it ends when the
// owner closes its end. One implementation per window system (button_grabber_x11.cpp).
namespace kestrelle::windowing::ButtonGrabber {

inline constexpr char argument[] = "--hold-zone-buttons";

// The grabber's whole life; the process's exit code.
int run();

}  // namespace kestrelle::windowing::ButtonGrabber
