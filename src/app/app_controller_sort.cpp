// Room for thick lines, and sorting the Dock by category with one undo.
#include "app/app_controller.h"
#include "dock/category_sort.h"
#include "dock/dock_prefs.h"
#include "dock/dock_spacers.h"
#include "settings/line_settings.h"
#include "settings/prefs_store.h"

namespace kestrelle {

QSet<QString> AppController::linesNeedingSpace() const {
  const QSet<QString> lines = selected();
  return DockSpacers::linesNeedingSpace(QStringList(lines.cbegin(), lines.cend()), iconSize_);
}

void AppController::syncSpacers() {
  const QSet<QString> wanted = linesNeedingSpace();
  if (syncedSpacers_ && *syncedSpacers_ == wanted) return;
  // Recorded first: the reconciliation's settings write refreshes again from inside, and that
  // nested refresh must find the set already synced.
  syncedSpacers_ = wanted;
  DockSpacers::reconcile(wanted, /*restart=*/true);
}

void AppController::sortByCategory() {
  const std::optional<QVariantList> apps = DockPrefs::readApps();
  if (!apps) return;
  PrefsDomain& prefs = Preferences::standard();
  batchUpdating_ = true;
  DockPrefs::backUpOnce(*apps);

  const QSet<QString> managed = DockSpacers::managed();
  const CategorySort::SortPlan plan = CategorySort::planSort(
      *apps, LineSet::current(), prefs.dictionaryForKey(LineStyles::key), managed);
  // Without a stored snapshot there would be no way back: then the sort changes nothing.
  const QVariant earlierUndo = prefs.objectForKey(CategorySort::undoKey);
  if (!prefs.setObject(CategorySort::undoKey, plan.snapshot)) {
    batchUpdating_ = false;
    return;
  }
  DockSpacers::setManaged({});
  if (!DockPrefs::writeApps(plan.sortedApps)) {
    // The Dock kept its list: put back what was changed for it.
    DockSpacers::setManaged(managed);
    if (earlierUndo.isValid()) {
      prefs.setObject(CategorySort::undoKey, earlierUndo);
    } else {
      prefs.removeObject(CategorySort::undoKey);
    }
    batchUpdating_ = false;
    return;
  }
  setSelected(plan.lines);

  const QSet<QString> wanted = linesNeedingSpace();
  DockSpacers::reconcile(wanted, /*restart=*/false);
  syncedSpacers_ = wanted;
  DockPrefs::restartDock();

  batchUpdating_ = false;
  lastRender_.clear();
  refresh();
}

void AppController::undoSort() {
  PrefsDomain& prefs = Preferences::standard();
  const std::optional<CategorySort::UndoPlan> plan =
      CategorySort::planUndo(prefs.objectForKey(CategorySort::undoKey));
  if (!plan) return;
  batchUpdating_ = true;

  if (!DockPrefs::writeApps(plan->apps)) {
    // The snapshot stays, so the undo can be tried again.
    batchUpdating_ = false;
    return;
  }
  setSelected(plan->lines);
  prefs.setObject(LineStyles::key, plan->styles);
  DockSpacers::setManaged(plan->managed);
  prefs.removeObject(CategorySort::undoKey);
  syncedSpacers_.reset();
  DockPrefs::restartDock();

  batchUpdating_ = false;
  lastRender_.clear();
  refresh();
}

}  // namespace kestrelle
