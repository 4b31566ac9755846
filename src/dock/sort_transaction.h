#pragma once

#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

#include "dock/category_sort.h"
#include "dock/write_plan.h"

// Sorting the Dock by category and undoing it, as plans over the Dock's list and the program's own
// settings: each either completes or leaves both stores as they were. The rules here read and
// write nothing; the platform reads the snapshot, performs the plan (dock_list_sort.h) and keeps
// the refresh cycle off the Dock while it runs (batchUpdating).
namespace kestrelle::SortTransaction {

// The stores a plan writes beside the lines and Kestrelle's own settings (write_plan.h): the
// Dock's persistent-apps and the managed spacers, each a list.
inline constexpr char dockAppsTarget[] = "dock:persistent-apps";
inline constexpr char managedTarget[] = "managed-spacers";

// What the rules decide on, as read before the plan.
struct Snapshot {
  std::optional<QVariantList> apps;  // absent when the Dock's list does not read
  QSet<QString> lines;
  std::optional<QVariantMap> styles;
  QSet<QString> managed;
  QVariant undo;                         // the stored undo snapshot, invalid when there is none
  CategorySort::Categorizer categoryOf;  // by default the simulated root's bundles
};

struct Outcome {
  // The Dock's list and the settings were rewritten; when false, nothing was.
  bool changed = false;
  // The spacer set the sort reconciled, for the refresh cycle's record; absent after an undo,
  // so that the next refresh reconciles against the restored lines.
  std::optional<QSet<QString>> reconciledSpacers;
  // The Dock must restart to pick up its rewritten list.
  bool restartDock = false;
  // The Dock's list could not be written and what was changed for it could not all be put back
  // either: the managed spacers or the undo snapshot may not match the Dock.
  bool rollbackFailed = false;
};

struct Planned {
  WritePlan::Plan plan;  // empty when there is nothing to do
  // The spacer set the sort reconciles, once the plan held.
  std::optional<QSet<QString>> reconciledSpacers;
};

// Regroups the Dock's kept apps by category: the snapshot for undo is stored first, then the list
// with the lines' spacers where lines at this icon size need room, then the lines. A sort that
// would leave the list and the lines as they are, or a Dock whose list does not read, plans
// nothing, so the snapshot of the user's own order survives a second press.
Planned planSort(const Snapshot& now, double iconSize);

// Puts back the order, lines, styles and managed spacers of the undo snapshot, keeping the apps
// and lines added since the sort, and removes it. A missing or damaged snapshot plans nothing;
// the list goes first, so a list that is not written keeps everything, the snapshot included.
Planned planUndo(const Snapshot& now);

}  // namespace kestrelle::SortTransaction
