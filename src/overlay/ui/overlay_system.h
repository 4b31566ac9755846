// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QtGlobal>
#include <vector>

#include "overlay/stacking.h"

namespace kestrelle {

// What the overlay's windows need of the window system beyond Qt, in the overlay's own terms: the
// program hands in the window system's answers (src/app/windowing_overlay_system.*), a test any it
// likes. Every operation on an overlay window is counted here where it is made, so that "nothing
// changed, nothing done" is read off the windows' own calls rather than off the code that
// decides to make them.
class OverlaySystem {
 public:
  virtual ~OverlaySystem() = default;

  // The window flag that keeps a window away from the window manager, so a click on the Dock
  // never raises the Dock over it.
  virtual Qt::WindowFlags unmanaged() const = 0;
  // Takes back the transient parent Qt names for a tool window it shows: the overlays belong to
  // no window, and a window manager warns of one it does not manage.
  virtual void dropTransientFor(quint64 window) = 0;
  // Sends queued window work now.
  virtual void flush() = 0;
  // True when translucent windows show as translucent.
  virtual bool compositorRunning() = 0;
  // Applies the restacks in order.
  virtual void restack(const std::vector<Stacking::Restack>& steps) = 0;

  // One more operation made on an overlay window (a frame, an alpha, a show or hide, a raise,
  // a shape, click-through, a restack).
  void counted(quint64 operations = 1) { operations_ += operations; }
  quint64 operations() const { return operations_; }

 private:
  quint64 operations_ = 0;
};

}  // namespace kestrelle
