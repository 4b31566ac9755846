// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QRect>
#include <QtGlobal>
#include <functional>
#include <vector>

// Where the overlay windows stand in the window system's stacking order: directly above the Dock's
// window, not above everything. Menus and dialogs that open later then stay above the lines, as
// they do on a Mac, and a Dock that is raised or restarted is followed at once.
namespace kestrelle::Stacking {

using WindowId = quint64;

// Put `window` directly above `sibling`.
struct Restack {
  WindowId window = 0;
  WindowId sibling = 0;
  bool operator==(const Restack&) const = default;
};

// The restacks that put the zones, then the lines, directly above the Dock, each above the one
// before: the lines lie in front of the zones, and whatever stood above the Dock before stays
// above them all. None without a Dock window.
std::vector<Restack> aboveDock(WindowId dock, const std::vector<WindowId>& zones,
                               const std::vector<WindowId>& lines);

// The window the overlays stand on: the top-level window that holds the Dock's, given the Dock's
// window and its ancestors up to the root (`ancestry` starts with the Dock's own window and ends
// with the root). A window manager that frames the Dock puts it inside a frame, a child of the
// root, and the frame is what takes part in the root's stacking order. 0 when the chain does not
// reach the root.
WindowId topLevel(const std::vector<WindowId>& ancestry);

// Whether a window the X server just restacked (`window`, now directly above `sibling` among the
// root's children) came between the Dock's top-level window and the overlays, or among them:
// then the overlays must be put back directly above the Dock, under the newcomer, so that a window
// raised over the Dock (a fullscreen video) covers the lines as it covers the Dock. A restack of
// one of the overlays (our own work), of a window elsewhere in the order, or above the top-most
// overlay (`overlays` runs bottom to top) asks for nothing.
bool cutsIn(WindowId window, WindowId sibling, WindowId dockTop,
            const std::vector<WindowId>& overlays);

// The restacks the root's children as they stand now (`bottomToTop`) would have been reported by:
// each window that is not ours (`ours`) and stands above the Dock's top-level window directly on
// it or on one of ours, with the window below it, bottom to top. Read from the stacking order
// itself, so that a restack whose event was lost (Qt keeps only the last of a burst of configure
// events reported to the same window, the root's among them) is still followed; `cutsIn` decides
// which of them ask for the overlays to go back.
std::vector<Restack> restacksAbove(const std::vector<WindowId>& bottomToTop, WindowId dockTop,
                                   const std::function<bool(WindowId)>& ours);

// A window stacked above the Dock's top-level window, as the window system has it.
struct Above {
  WindowId window = 0;
  QRect frame;
  bool shown = false;  // mapped, viewable and drawn (not input-only)
};

// The window above the Dock that hides the whole of it (a fullscreen window), or 0. A window
// manager that keeps unmanaged windows on top of everything (mutter) would show the lines over
// it however they are restacked, so the lines leave while one does, as they leave a hidden Dock.
WindowId coveringWindow(const std::vector<Above>& above, const QRect& dock);

}  // namespace kestrelle::Stacking
