#pragma once

#include "dock/sort_transaction.h"
#include "platform/plan_applier.h"

// The simulated Dock's sort and undo performed: the snapshot read from its domain and Kestrelle's
// settings, the plan of sort_transaction.h made and applied. The caller restarts the Dock when the
// outcome asks.
namespace kestrelle::SortTransaction {

// The Dock's list, the lines, the managed spacers and any key of Kestrelle's own settings.
class DockListTargets : public PlanApplier::Targets {
 public:
  bool write(const WritePlan::Write& write) override;
};

Snapshot read();

// Keeps the one-time backup of the Dock's list before a plan that rewrites it.
Outcome sort(double iconSize);
Outcome undo();

}  // namespace kestrelle::SortTransaction
