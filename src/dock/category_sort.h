#pragma once

// Sorting the Dock by category, and its undo, as plans. SortTransaction (sort_transaction.h) turns
// them into writes with their way back; the platform applies those (plan_applier.h) and the
// controller only restarts the Dock and refreshes.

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
// The line set the sort stored: a line outside it was added after the sort, and undo keeps it.
inline constexpr char sortedLinesField[] = "sortedLines";
// Where a category missing from the order goes: after all of them.
inline constexpr int unknownCategoryPosition = 99;

using Categorizer = std::function<QString(const QVariantMap& tile)>;

struct SortPlan {
  QVariantList sortedApps;  // the kept apps regrouped, no spacers
  QSet<QString> lines;      // the new line set
  QVariantMap snapshot;     // what undo needs, to be stored under undoKey
  // How many groups the kept apps fall into. With one (or none) the order stays as it was and
  // the sort only takes away the lines between the apps.
  int groups = 0;
};

// Regroups the kept apps by category in the fixed order, keeping the user's order inside each
// group, with a line after the Finder and after the last app of every group but the last. Lines
// after items that are not kept apps (folders, title-keyed items) stay as they were.
SortPlan planSort(const QVariantList& apps, const QStringList& storedLines,
                  const std::optional<QVariantMap>& styles, const QSet<QString>& managed);
// The same with the categoriser given (the default reads bundles in the simulated root). A Dock
// without the Finder (Plank) gets no line before its first group: `lineAfterFinder` false.
SortPlan planSort(const QVariantList& apps, const QStringList& storedLines,
                  const std::optional<QVariantMap>& styles, const QSet<QString>& managed,
                  const Categorizer& categoryOf, bool lineAfterFinder = true);

struct UndoPlan {
  QVariantList apps;
  QSet<QString> lines;
  QVariantMap styles;
  QSet<QString> managed;
  // The lines the sort stored; absent in a snapshot that does not say (undo then keeps no line
  // added after the sort).
  std::optional<QSet<QString>> sortedLines;
};

// What undo restores. Absent when the snapshot is missing or its "apps" is not an array of
// dictionaries; a missing or ill-typed "lines", "styles" or "managed" restores as empty.
std::optional<UndoPlan> planUndo(const QVariant& snapshot);

// The snapshot with what the user added since the sort kept: an app that is not in the snapshot
// goes right after its neighbour as the Dock has it now (after that neighbour's spacers; the first
// app of the Dock follows the Finder), at the end when that neighbour cannot be found; a line
// that the sort did not store is kept with its style as it is now. Everything else is the
// snapshot's: the order, the lines, their styles and the managed spacers. An unreadable Dock
// keeps the snapshot's list as it is.
UndoPlan mergeUndo(const UndoPlan& snapshot, const std::optional<QVariantList>& appsNow,
                   const QSet<QString>& linesNow, const QVariantMap& stylesNow);

}  // namespace kestrelle::CategorySort
