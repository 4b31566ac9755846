// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QtGlobal>

// Which window has the user's keyboard, so that a panel of ours that took it can give it back.
// Our panel bypasses the window manager: when it closes, some window managers (openbox) leave the
// keyboard with nobody. One implementation per window system (active_window_x11.cpp); no-ops on
// Qt's offscreen platform.
namespace kestrelle::windowing {

// The window the window manager calls active, else the window that holds the input focus; 0 when
// none does (or on another platform).
quint64 activeWindow();

// Gives the keyboard back to `window` if nobody has it now (the focus is on no window, the root,
// or a window that belongs to no client, such as a window manager's own stand-in) and `window`
// still exists (as a client of the window manager, where one runs). A window the user has chosen
// meanwhile keeps the focus.
void restoreFocus(quint64 window);

}  // namespace kestrelle::windowing
