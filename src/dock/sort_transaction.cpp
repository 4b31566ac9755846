#include "dock/sort_transaction.h"

#include <QStringList>
#include <QVariant>

#include "dock/category_sort.h"
#include "dock/dock_prefs.h"
#include "dock/dock_spacers.h"
#include "settings/line_set.h"
#include "settings/line_settings.h"
#include "settings/prefs_store.h"
#include "settings/string_order.h"

namespace kestrelle::SortTransaction {
Outcome sort(double iconSize) {
  const std::optional<QVariantList> apps = DockPrefs::readApps();
  if (!apps) return {};
  PrefsDomain& prefs = Preferences::standard();
  const QSet<QString> linesBefore = LineSet::read();
  const QSet<QString> managed = DockSpacers::managed();
  const CategorySort::SortPlan plan =
      CategorySort::planSort(*apps, QStringList(linesBefore.cbegin(), linesBefore.cend()),
                             prefs.dictionaryForKey(LineStyles::key), managed);

  // The spacers go in with the sorted list, so the Dock's list is written once. They are
  // computed before anything is stored, as the spacers follow the lines.
  const QSet<QString> wanted = DockSpacers::linesNeedingSpace(sortedKeys(plan.lines), iconSize);
  const DockSpacers::ReconcileResult sorted =
      DockSpacers::reconcileApps(plan.sortedApps, wanted, {});
  // A second press: a new snapshot would hold the sorted state and lose the user's own order.
  if (sorted.apps == *apps && plan.lines == linesBefore) return {};

  DockPrefs::backUpOnce(*apps);
  // Without a stored snapshot there would be no way back: then the sort changes nothing.
  const QVariant earlierUndo = prefs.objectForKey(CategorySort::undoKey);
  if (!prefs.setObject(CategorySort::undoKey, plan.snapshot)) return {};
  // Until the list is written the managed set claims nothing: no spacer of the sorted list is
  // owned yet, and none of the old list may be taken out as ours.
  if (!DockSpacers::setManaged({}) || !DockPrefs::writeApps(sorted.apps)) {
    // The Dock kept its list: put back what was changed for it, both whatever the first gives.
    const bool spacers = DockSpacers::setManaged(managed);
    const bool undo = earlierUndo.isValid() ? prefs.setObject(CategorySort::undoKey, earlierUndo)
                                            : prefs.removeObject(CategorySort::undoKey);
    return {.changed = false,
            .reconciledSpacers = std::nullopt,
            .restartDock = false,
            .rollbackFailed = !(spacers && undo)};
  }
  LineSet::write(plan.lines);
  DockSpacers::setManaged(sorted.managed);
  return {.changed = true, .reconciledSpacers = wanted, .restartDock = true};
}

Outcome undo() {
  PrefsDomain& prefs = Preferences::standard();
  const std::optional<CategorySort::UndoPlan> snapshot =
      CategorySort::planUndo(prefs.objectForKey(CategorySort::undoKey));
  if (!snapshot) return {};
  const CategorySort::UndoPlan plan =
      CategorySort::mergeUndo(*snapshot, DockPrefs::readApps(), LineSet::read(),
                              prefs.dictionaryForKey(LineStyles::key).value_or(QVariantMap{}));

  // The snapshot stays until the list is back, so the undo can be tried again.
  if (!DockPrefs::writeApps(plan.apps)) return {};
  LineSet::write(plan.lines);
  prefs.setObject(LineStyles::key, plan.styles);
  DockSpacers::setManaged(plan.managed);
  prefs.removeObject(CategorySort::undoKey);
  return {.changed = true, .reconciledSpacers = std::nullopt, .restartDock = true};
}

}  // namespace kestrelle::SortTransaction
