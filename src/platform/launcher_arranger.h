#pragma once

#include "dock/dock_arranger.h"
#include "platform/launcher_sort_apply.h"

namespace kestrelle {

// The arranger of a Dock whose order is a list of launcher files (Plank's): sorting and its undo
// rewrite that list through the store; it takes no spacer tiles.
class LauncherArranger : public DockArranger {
 public:
  explicit LauncherArranger(LauncherSort::Store& store) : store_(store) {}

  Outcome sort(double iconSize) override;
  Outcome undo() override;
  QString undoKey() const override;

 private:
  LauncherSort::Store& store_;
};

}  // namespace kestrelle
