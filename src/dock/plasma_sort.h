// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

#include "dock/favorites_sort.h"
#include "dock/write_plan.h"

// Sorting the launchers of Plasma's task managers (each applet's "launchers" setting, a list of
// "applications:ID.desktop", "file:///….desktop" or "preferred://…" entries) by category, and
// undoing it, as plans: the grouping and the lines of GNOME's favourites (favorites_sort.h), one
// task manager after the other. A launcher whose desktop file is not found (a "preferred://"
// one, an app since uninstalled) keeps its place. Running apps that are not pinned are not in the
// list and keep their places in the task manager. Lines are keyed by the desktop file's path, as
// on every other Linux dock.
namespace kestrelle::PlasmaSort {

// The undo snapshot, in Kestrelle's own settings: never another Dock's.
inline constexpr char undoKey[] = "plasmaSortUndo";
inline constexpr char backupFileName[] = "plasma-launchers-before-sort.plist";
// The stores a plan writes beside the lines and Kestrelle's own settings: the backup, written only
// where there is none (an existing one is the user's first state and stays).
inline constexpr char backupTarget[] = "plasma:launchers-backup";
// The snapshot's fields: one entry per task manager, its place and its part of the sort.
inline constexpr char appletsField[] = "applets";
inline constexpr char containmentField[] = "containment";
inline constexpr char appletField[] = "applet";
inline constexpr char launchersField[] = "launchers";
inline constexpr char sortField[] = "sort";

// One task manager: the panel (containment) it stands in, its own id, and its launchers in order.
struct Applet {
  int containment = 0;
  int applet = 0;
  QStringList launchers;

  bool operator==(const Applet&) const = default;
};

// The desktop id an "applications:" entry names, or the path a "file:" entry names; absent for
// anything else (a "preferred://" entry, which Plasma resolves itself).
struct LauncherRef {
  std::optional<QString> desktopId;
  std::optional<QString> path;
};
LauncherRef refOf(const QString& launcher);

// A task manager's launchers as the plans take them: path and group filled in where known.
struct Read {
  Applet applet;
  QList<FavoritesSort::Favorite> launchers;
};

struct SortPlan {
  QList<Applet> applets;  // the new lists, one per task manager read
  QSet<QString> lines;
  QVariantMap snapshot;
  int groups = 0;  // the most groups any one task manager's launchers fall into
};

// Each task manager's launchers regrouped by category, keeping the user's order inside a group,
// with a line after the last of every group but the last. The lines of one task manager's sort
// are those the next one starts from, so that undo, going back the other way, ends where the sort
// began.
SortPlan planSort(const QList<Read>& now, const QSet<QString>& lines, const QVariantMap& styles);

struct UndoPlan {
  QList<Applet> applets;  // the lists to write back, for the task managers still there
  QSet<QString> lines;
  QVariantMap styles;
};

// The lists, lines and styles before the sort: exactly, for every task manager whose list is
// still the one the sort wrote; merged as on GNOME's favourites otherwise. A task manager that is
// gone is left out; one added since was not sorted and is not written. Absent when the snapshot is
// missing or damaged.
std::optional<UndoPlan> planUndo(const QVariant& snapshot, const QList<Read>& now,
                                 const QSet<QString>& linesNow, const QVariantMap& stylesNow);

// A sort or an undo as writes around the one script that writes the lists, which is answered
// later: `before` is applied first and then the lists are sent; `after` follows once they are
// stored, and lists that were refused take `before` back.
struct Writes {
  WritePlan::Plan before;
  QList<Applet> lists;
  WritePlan::Plan after;
};

// The backup of the lists as they were and the undo snapshot (its way back `earlierUndo`,
// invalid when there was none) before the lists; the lines after them.
Writes sortWrites(const SortPlan& plan, const QList<Applet>& listsBefore,
                  const QVariant& earlierUndo);
// The lists, then the lines, the styles only when they differ from `stylesNow`, and the snapshot
// removed.
Writes undoWrites(const UndoPlan& plan, const QVariantMap& stylesNow);

// The backup's contents: every task manager's place and list.
QVariantMap backupOf(const QList<Applet>& lists);

}  // namespace kestrelle::PlasmaSort
