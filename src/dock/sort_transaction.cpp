#include "dock/sort_transaction.h"

#include <QStringList>

#include "dock/dock_spacers.h"
#include "settings/line_settings.h"
#include "settings/string_order.h"

namespace kestrelle::SortTransaction {
namespace {

using WritePlan::Write;

Write listOf(const char* target, const QSet<QString>& keys) {
  return {.target = QString::fromLatin1(target), .value = sortedKeys(keys)};
}

Write appsOf(const QVariantList& apps) {
  return {.target = QString::fromLatin1(dockAppsTarget), .value = apps};
}

Write setting(const char* key, const QVariant& value) {
  return {.target = WritePlan::settingTarget(QString::fromLatin1(key)), .value = value};
}

}  // namespace

Planned planSort(const Snapshot& now, double iconSize) {
  if (!now.apps) return {};
  const CategorySort::SortPlan plan =
      now.categoryOf
          ? CategorySort::planSort(*now.apps, sortedKeys(now.lines), now.styles, now.managed,
                                   now.categoryOf)
          : CategorySort::planSort(*now.apps, sortedKeys(now.lines), now.styles, now.managed);
  // The spacers go in with the sorted list, so the Dock's list is written once. They are
  // computed before anything is stored, as the spacers follow the lines.
  const QSet<QString> wanted = DockSpacers::linesNeedingSpace(sortedKeys(plan.lines), iconSize);
  const DockSpacers::ReconcileResult sorted =
      DockSpacers::reconcileApps(plan.sortedApps, wanted, {});
  // A second press: a new snapshot would hold the sorted state and lose the user's own order.
  if (sorted.apps == *now.apps && plan.lines == now.lines) return {};
  return {.plan = {.steps =
                       {// Without a stored snapshot there would be no way back.
                        {setting(CategorySort::undoKey, plan.snapshot),
                         setting(CategorySort::undoKey, now.undo)},
                        // Until the list is written the managed set claims nothing: no
                        // spacer of the sorted list is owned yet, and none of the old list
                        // may be taken out as ours.
                        {listOf(managedTarget, {}), listOf(managedTarget, now.managed)},
                        {appsOf(sorted.apps), appsOf(*now.apps)}},
                   .then = {listOf(WritePlan::linesTarget, plan.lines),
                            listOf(managedTarget, sorted.managed)}},
          .reconciledSpacers = wanted};
}

Planned planUndo(const Snapshot& now) {
  const std::optional<CategorySort::UndoPlan> snapshot = CategorySort::planUndo(now.undo);
  if (!snapshot) return {};
  const CategorySort::UndoPlan plan =
      CategorySort::mergeUndo(*snapshot, now.apps, now.lines, now.styles.value_or(QVariantMap{}));
  // The snapshot stays until the list is back, so the undo can be tried again.
  return {
      .plan = {.steps = {{appsOf(plan.apps), std::nullopt}},
               .then = {listOf(WritePlan::linesTarget, plan.lines),
                        setting(LineStyles::key, plan.styles), listOf(managedTarget, plan.managed),
                        setting(CategorySort::undoKey, QVariant())}},
      .reconciledSpacers = std::nullopt};
}

}  // namespace kestrelle::SortTransaction
