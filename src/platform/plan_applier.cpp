/*
 * Walks a plan's steps forward and, at the first refused write, walks the stored ways back in
 * reverse. A refused `then` write is only recorded, and the steps stay.
 */
#include "platform/plan_applier.h"

#include <QLoggingCategory>

namespace kestrelle::PlanApplier {
namespace {

Q_LOGGING_CATEGORY(lcPlan, "kestrelle.sort.plan", QtInfoMsg)

}  // namespace

Applied apply(const WritePlan::Plan& plan, Targets& targets) {
  Applied out;
  for (qsizetype i = 0; i < plan.steps.size(); ++i) {
    if (targets.write(plan.steps.at(i).write)) continue;
    qCWarning(lcPlan).noquote() << "Not written:" << plan.steps.at(i).write.target;
    out.failedStep = i;
    // If step 2 is refused, steps 1 and 0 are taken back; step 2 itself changed nothing.
    out.failedBacks = takeBack(plan, i, targets);
    return out;
  }
  for (qsizetype i = 0; i < plan.then.size(); ++i) {
    if (targets.write(plan.then.at(i))) continue;
    qCWarning(lcPlan).noquote() << "Not written:" << plan.then.at(i).target;
    out.failedThen.append(i);
  }
  return out;
}

QList<qsizetype> takeBack(const WritePlan::Plan& plan, qsizetype done, Targets& targets) {
  QList<qsizetype> failed;
  // Every way back is tried: one store left out of step is better than all of them.
  for (qsizetype i = qMin(done, plan.steps.size()) - 1; i >= 0; --i) {
    const std::optional<WritePlan::Write>& back = plan.steps.at(i).back;
    // A step without a way back is passed over and not reported as failed.
    if (!back || targets.write(*back)) continue;
    qCWarning(lcPlan).noquote() << "Not put back:" << back->target;
    failed.append(i);
  }
  return failed;
}

}  // namespace kestrelle::PlanApplier
