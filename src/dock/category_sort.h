#pragma once

// Sorting the Dock by category, and its undo, as plans the controller applies.
//
// AppController::sortByCategory() applies planSort in this order:
//   1. apps := DockPrefs::readApps(); when absent, do nothing at all.
//   2. Set batchUpdating, so the refreshes posted by the writes below skip the Dock.
//   3. DockPrefs::backUpOnce(apps).
//   4. plan := planSort(apps, stored "lineAfter", stored "lineStyles", DockSpacers::managed());
//      store plan.snapshot under undoKey ("sortUndo") before the Dock is touched.
//   5. DockSpacers::setManaged({}): the sorted list carries no spacers, managed or not.
//   6. DockPrefs::writeApps(plan.sortedApps).
//   7. Store plan.lines as the line set ("lineAfter", sorted ascending); "lineStyles" stays.
//   8. wanted := DockSpacers::linesNeedingSpace(stored lines, iconSize);
//      DockSpacers::reconcile(wanted, /*restart=*/false); syncedSpacers := wanted.
//   9. DockPrefs::restartDock(), once.
//  10. Clear batchUpdating, clear lastRender, refresh() once.
//
// AppController::undoSort() applies planUndo in this order:
//   1. plan := planUndo(stored "sortUndo"); when absent, do nothing (a damaged snapshot stays).
//   2. Set batchUpdating.
//   3. DockPrefs::writeApps(plan.apps): no read, no backup.
//   4. Store plan.lines as the line set; store plan.styles under "lineStyles".
//   5. DockSpacers::setManaged(plan.managed).
//   6. Remove "sortUndo"; syncedSpacers := absent, so the next refresh reconciles again.
//   7. DockPrefs::restartDock().
//   8. Clear batchUpdating, clear lastRender, refresh() once.

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace kestrelle::CategorySort {

inline constexpr char undoKey[] = "sortUndo";
inline constexpr char appsField[] = "apps";
inline constexpr char linesField[] = "lines";
inline constexpr char stylesField[] = "styles";
inline constexpr char managedField[] = "managed";
// Where a category missing from the order goes: after all of them.
inline constexpr int unknownCategoryPosition = 99;

using Categorizer = std::function<QString(const QVariantMap& tile)>;

struct SortPlan {
  QVariantList sortedApps;  // the kept apps regrouped, no spacers
  QSet<QString> lines;      // the new line set
  QVariantMap snapshot;     // what undo needs, to be stored under undoKey
};

// Regroups the kept apps by category in the fixed order, keeping the user's order inside each
// group, with a line after the Finder and after the last app of every group but the last. Lines
// after items that are not kept apps (folders, title-keyed items) stay as they were.
SortPlan planSort(const QVariantList& apps, const QStringList& storedLines,
                  const std::optional<QVariantMap>& styles, const QSet<QString>& managed);
// The same with the categoriser given (the default reads bundles in the simulated root).
SortPlan planSort(const QVariantList& apps, const QStringList& storedLines,
                  const std::optional<QVariantMap>& styles, const QSet<QString>& managed,
                  const Categorizer& categoryOf);

struct UndoPlan {
  QVariantList apps;
  QSet<QString> lines;
  QVariantMap styles;
  QSet<QString> managed;
};

// What undo restores. Absent when the snapshot is missing or its "apps" is not an array of
// dictionaries; a missing or ill-typed "lines", "styles" or "managed" restores as empty.
std::optional<UndoPlan> planUndo(const QVariant& snapshot);

}  // namespace kestrelle::CategorySort
