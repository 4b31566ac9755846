// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "overlay/stacking.h"

#include <algorithm>
#include <iterator>

namespace kestrelle::Stacking {

std::vector<Restack> aboveDock(WindowId dock, const std::vector<WindowId>& zones,
                               const std::vector<WindowId>& lines) {
  std::vector<Restack> steps;
  if (dock == 0) return steps;
  WindowId below = dock;
  for (const std::vector<WindowId>* layer : {&zones, &lines}) {
    for (WindowId window : *layer) {
      if (window == 0 || window == dock) continue;
      steps.push_back({window, below});
      below = window;
    }
  }
  return steps;
}

WindowId topLevel(const std::vector<WindowId>& ancestry) {
  // The last window before the root; the Dock's own window when it is the root's child.
  if (ancestry.size() < 2) return 0;
  // The list runs from the window up to the root, so the root is last and its child stands just
  // before it.
  return ancestry[ancestry.size() - 2];
}

// Expects `overlays` ordered bottom to top, since its last entry is taken as the top-most.
bool cutsIn(WindowId window, WindowId sibling, WindowId dockTop,
            const std::vector<WindowId>& overlays) {
  if (dockTop == 0 || window == 0 || window == dockTop) return false;
  auto ours = [&](WindowId w) {
    return std::find(overlays.begin(), overlays.end(), w) != overlays.end();
  };
  if (ours(window)) return false;
  // Above the top-most overlay it covers them all already.
  if (!overlays.empty() && sibling == overlays.back()) return false;
  return sibling == dockTop || ours(sibling);
}

std::vector<Restack> restacksAbove(const std::vector<WindowId>& bottomToTop, WindowId dockTop,
                                   const std::function<bool(WindowId)>& ours) {
  std::vector<Restack> restacks;
  const auto dock = std::find(bottomToTop.begin(), bottomToTop.end(), dockTop);
  if (dockTop == 0 || dock == bottomToTop.end()) return restacks;
  for (auto it = std::next(dock); it != bottomToTop.end(); ++it) {
    const WindowId below = *std::prev(it);
    // Only the lowest of a run of foreign windows is recorded: for dock, A, B, overlay, C the
    // result is A above the dock and C above the overlay.
    if (!ours(*it) && (below == dockTop || ours(below))) restacks.push_back({*it, below});
  }
  return restacks;
}

WindowId coveringWindow(const std::vector<Above>& above, const QRect& dock) {
  if (dock.isEmpty()) return 0;
  for (const Above& w : above) {
    // A window that overlaps only part of the Dock does not count as covering it.
    if (w.shown && w.window != 0 && w.frame.contains(dock)) return w.window;
  }
  return 0;
}

}  // namespace kestrelle::Stacking
