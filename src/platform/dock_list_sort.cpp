/*
 * Sorts the Dock's list and undoes that sort, each in one pass: a snapshot of the list and the
 * settings is read, a plan is made from it, and the plan is applied through a writer that picks
 * the store by each write's target name. Nothing here restarts the Dock; the outcome only asks for
 * it.
 */
#include "platform/dock_list_sort.h"

#include <QLoggingCategory>
#include <QStringList>

#include "dock/dock_prefs.h"
#include "dock/dock_spacers.h"
#include "platform/own_settings_write.h"
#include "settings/line_set.h"
#include "settings/line_settings.h"
#include "settings/prefs_store.h"

namespace kestrelle::SortTransaction {
namespace {

Q_LOGGING_CATEGORY(lcDockList, "kestrelle.sort.dock", QtInfoMsg)

QSet<QString> setOf(const QVariant& value) {
  // A value that holds no list gives an empty set, and duplicates fall together.
  const QStringList keys = value.toStringList();
  return QSet<QString>(keys.cbegin(), keys.cend());
}

}  // namespace

bool DockListTargets::write(const WritePlan::Write& write) {
  if (write.target == QLatin1String(dockAppsTarget))
    return DockPrefs::writeApps(write.value.toList());
  if (write.target == QLatin1String(managedTarget))
    return DockSpacers::setManaged(setOf(write.value));
  // No value means the target is not one of these settings; false means it is, but the write
  // failed.
  if (const std::optional<bool> own = writeOwnSetting(write)) return *own;
  qCWarning(lcDockList).noquote() << "No such store:" << write.target;
  return false;
}

Snapshot read() {
  PrefsDomain& prefs = Preferences::standard();
  return {.apps = DockPrefs::readApps(),
          .lines = LineSet::read(),
          .styles = prefs.dictionaryForKey(LineStyles::key),
          .managed = DockSpacers::managed(),
          .undo = prefs.objectForKey(CategorySort::undoKey),
          .categoryOf = {}};
}

Outcome sort(double iconSize) {
  const Snapshot now = read();
  const Planned planned = planSort(now, iconSize);
  if (planned.plan.empty()) return {};
  // Reached only with something to write, so an empty plan leaves no backup. The dereference needs
  // a list that was read.
  DockPrefs::backUpOnce(*now.apps);
  DockListTargets targets;
  const PlanApplier::Applied applied = PlanApplier::apply(planned.plan, targets);
  if (!applied.held())
    return {.changed = false,
            .reconciledSpacers = std::nullopt,
            .restartDock = false,
            .rollbackFailed = !applied.failedBacks.isEmpty()};
  return {.changed = true, .reconciledSpacers = planned.reconciledSpacers, .restartDock = true};
}

Outcome undo() {
  const Planned planned = planUndo(read());
  if (planned.plan.empty()) return {};
  DockListTargets targets;
  if (!PlanApplier::apply(planned.plan, targets).held()) return {};
  return {.changed = true, .reconciledSpacers = std::nullopt, .restartDock = true};
}

}  // namespace kestrelle::SortTransaction
