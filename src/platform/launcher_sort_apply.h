#pragma once

#include "dock/launcher_sort.h"
#include "platform/plan_applier.h"

// Plank's sort and undo performed: the dock's list, its launcher files and Kestrelle's settings
// read into a snapshot, the plan of launcher_sort.h applied, and the dock restarted to show it.
namespace kestrelle::LauncherSort {

// The dock's list through the store, the backup, the lines and Kestrelle's own settings.
class LauncherTargets : public PlanApplier::Targets {
 public:
  explicit LauncherTargets(Store& store) : store_(store) {}
  bool write(const WritePlan::Write& write) override;

 private:
  Store& store_;
};

// Regroups the launchers by category with a line after each group but the last, after keeping
// the backup and storing the snapshot for undo; then restarts the dock when it was running. A
// launcher file that does not parse, a listed file that is missing, a read-only folder, a backup
// that cannot be written or a dock that quit or would not quit during the sort: the list, the
// lines and the snapshot stay as they were, and the outcome says why.
Outcome sort(Store& store);

// Puts back the order and lines of the snapshot, keeping launchers and lines added since the sort
// (a launcher whose file has gone since stays gone), and removes the snapshot. The same faults as
// the sort leave everything as it was, the snapshot included.
Outcome undo(Store& store);

}  // namespace kestrelle::LauncherSort
