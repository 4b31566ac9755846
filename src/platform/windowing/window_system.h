// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QColor>
#include <utility>
#include <vector>

// What the window system must do for the overlay beyond what Qt does: send window work at once,
// know whether translucency shows, keep the overlays directly above the Dock's window. One
// implementation per window system (window_system_x11.cpp); every function is a no-op on Qt's
// offscreen platform of the tests and benchmarks.
namespace kestrelle::windowing {

// The flag that keeps a window away from the window manager, so a click on the Dock never raises
// the Dock over it.
Qt::WindowFlags unmanaged();

// Qt names a transient parent for every tool window it shows, the application's hidden leader
// window when it has none; a window manager that reads it on an unmanaged window finds no window
// it manages there and warns (mutter: "Invalid WM_TRANSIENT_FOR"). The overlays belong to no
// window: this takes the property off again, right after the show that set it.
void dropTransientFor(quint64 window);

// Keeps one of the program's windows out of taskbars, pagers and the running apps a dock shows
// (GNOME's dash puts any normal window there, and every icon after it would move): an agent's
// windows stand for no app. Called while the window is not mapped yet; Qt keeps states it finds
// set when it maps the window.
void keepOffTaskbar(quint64 window);

// Sends queued requests now: Qt does not flush window work issued from a timer until the next
// event of the window system arrives.
void flush();

// True while the primary (left) mouse button is held anywhere on the desktop: a gesture whose
// release went to another window (a menu that grabbed the pointer, a lost grab) is noticed by
// asking. True where the window system cannot tell, so no gesture is ended on a guess.
bool primaryButtonHeld();

// True when a compositing manager owns the screen, so translucent windows show as translucent.
// Without one, the transparent part of a window shows black.
bool compositorRunning();

// Applies the restacks in order.
// A window and the sibling it goes directly above.
struct StackStep {
  quint64 window = 0;
  quint64 sibling = 0;
};
void restack(const std::vector<StackStep>& steps);

}  // namespace kestrelle::windowing
