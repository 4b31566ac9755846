#pragma once

#include "dock/dock_arranger.h"

namespace kestrelle {

// The simulated Dock's arranger: its persistent-apps list in com.apple.dock, with spacer tiles,
// sorted and undone as transactions with Kestrelle's settings (dock_list_sort.h). The Dock is
// restarted through DockPrefs' restarter to show a rewritten list.
class DockListArranger : public DockArranger {
 public:
  Outcome sort(double iconSize) override;
  Outcome undo() override;
  QString undoKey() const override;
  bool offersSpacers() const override { return true; }
  bool placeSpacers(const QSet<QString>& wanted) override;
};

}  // namespace kestrelle
