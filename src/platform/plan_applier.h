#pragma once

#include <QList>

#include "dock/write_plan.h"

// Performs a dock's sort or undo plan: the one place where its writes are made, checked and, on a
// failure, taken back.
namespace kestrelle::PlanApplier {

// The stores a plan's targets name. False when the write was not taken (the store then holds
// what it had).
class Targets {
 public:
  virtual ~Targets() = default;
  virtual bool write(const WritePlan::Write& write) = 0;
};

struct Applied {
  // The index of the step that failed, or -1 when every step held.
  qsizetype failedStep = -1;
  // The steps whose way back failed too, last first as they were tried: their stores hold the
  // plan's write, out of step with the rest.
  QList<qsizetype> failedBacks;
  // The indexes of `then` writes that were not taken.
  QList<qsizetype> failedThen;

  bool held() const { return failedStep < 0; }
};

// Performs the steps in order, checking each. On the first that fails, takes back the done ones
// in reverse, every one tried whatever the one before gave, and skips `then`. When all held, makes
// the `then` writes, each tried.
Applied apply(const WritePlan::Plan& plan, Targets& targets);

// Takes back the first `done` steps of a plan that held, last first, every one tried: for a write
// after the plan, answered later, that was not taken. The steps whose way back failed, as in
// Applied::failedBacks.
QList<qsizetype> takeBack(const WritePlan::Plan& plan, qsizetype done, Targets& targets);

}  // namespace kestrelle::PlanApplier
