#pragma once

#include <QtGlobal>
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

}  // namespace kestrelle::Stacking
