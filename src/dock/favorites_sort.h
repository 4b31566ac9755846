// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "dock/write_plan.h"

// Sorting GNOME Shell's favourites (org.gnome.shell "favorite-apps", the order Dash-to-Dock shows)
// by category, and undoing it, as plans over the list of desktop ids: the same grouping and lines
// as Plank's launchers (category_sort.h, desktop_categories.h). A favourite whose desktop file is
// not found or cannot be read keeps its place in the list; the others fill the remaining places
// in their new order. Lines are keyed by the desktop file's path, as on Plank.
namespace kestrelle::FavoritesSort {

// The undo snapshot, in Kestrelle's own settings: never another Dock's.
inline constexpr char undoKey[] = "favoritesSortUndo";
inline constexpr char backupFileName[] = "favorite-apps-before-sort.plist";
// The snapshot's fields beside CategorySort's: the whole list before the sort, and the list the
// sort wrote (while the list is still that, undo restores the one before exactly).
inline constexpr char favoritesField[] = "favorites";
inline constexpr char sortedFavoritesField[] = "sortedFavorites";
// The tile field that names a favourite's desktop id.
inline constexpr char idField[] = "desktop-id";

// What the setting and the system provide; the real one speaks GSettings, tests use a stand-in.
class Store {
 public:
  virtual ~Store() = default;
  // The favourites in order; absent when they cannot be read (no GNOME Shell schema).
  virtual std::optional<QStringList> favorites() = 0;
  enum class Write {
    Stored,    // stored: the shell takes it
    Refused,   // not stored: the list is the one it had
    Underway,  // sent, not yet answered: `settled` runs once the answer comes
  };
  // Stores the list, or sends it and calls `settled` later, from the event loop, with whether it
  // was stored. Never waits for another process.
  virtual Write setFavorites(const QStringList& ids, std::function<void(bool stored)> settled) = 0;
  // How long the store holds back on purpose while it writes `ids` (a reordering written a move
  // at a time, each once the dock has rebuilt): time that is no sign of a store slow to answer.
  virtual int spacingFor(const QStringList& ids) { return 0; }
};

// One favourite as the plans take it.
struct Favorite {
  QString id;
  // Its desktop file; absent when it keeps its place (not found, or not readable as an entry).
  std::optional<QString> path;
  QString group;  // its category (DesktopCategories::groupFor), for one with a path
};

struct SortPlan {
  QStringList favorites;  // the new list
  QSet<QString> lines;    // the new line set
  QVariantMap snapshot;   // what undo needs, to be stored under undoKey
  int groups = 0;         // how many groups the favourites with a path fall into
};

// Regroups the favourites that have a path by category, keeping the user's order inside a group,
// with a line after the last of every group but the last; lines after anything else stay.
SortPlan planSort(const QList<Favorite>& favorites, const QSet<QString>& lines,
                  const QVariantMap& styles);

struct UndoPlan {
  QStringList favorites;
  QSet<QString> lines;
  QVariantMap styles;
};

// The list, lines and styles before the sort. While the list is still the one the sort wrote, it
// is put back exactly as it was. Otherwise favourites added since stay right after their
// neighbour, favourites removed since stay removed, and the others take their order from before
// the sort; lines added since are kept with their styles. Absent when the snapshot is missing or
// damaged.
std::optional<UndoPlan> planUndo(const QVariant& snapshot, const QList<Favorite>& now,
                                 const QSet<QString>& linesNow, const QVariantMap& stylesNow);

// The backup of the list (written only where there is none: an existing one, whatever it holds,
// is the user's first state and stays), beside the lines and Kestrelle's own settings
// (write_plan.h).
inline constexpr char backupTarget[] = "gnome:favorites-backup";

// Where the writes of one dock's list keep its undo snapshot and its backup, and the name the
// backup keeps the list under: GNOME's favourites' by default. Another dock whose order is a
// list of desktop ids (Cinnamon's pinned apps) sorts by the same plans under keys of its own, so
// that one dock's snapshot is never written back to another's.
struct ListKeys {
  const char* undoKey = FavoritesSort::undoKey;
  const char* backupTarget = FavoritesSort::backupTarget;
  const char* listName = "favorite-apps";
};

// A sort or an undo as writes around the one write of the favourites, which the store may answer
// later: `before` is applied first and then the list is sent; `after` follows once it is stored,
// and a list that is refused takes `before` back.
struct Writes {
  WritePlan::Plan before;
  QStringList favorites;
  WritePlan::Plan after;
};

// The backup of the list as it was and the undo snapshot before the sorted list (the snapshot's
// way back is `earlierUndo`, invalid when there was none); the lines after it.
Writes sortWrites(const SortPlan& plan, const QStringList& listBefore, const QVariant& earlierUndo,
                  const ListKeys& keys = {});
// The list, then the lines, the styles only when they differ from `stylesNow` (an undo leaves no
// settings behind that were not there before), and the snapshot removed.
Writes undoWrites(const UndoPlan& plan, const QVariantMap& stylesNow, const ListKeys& keys = {});

// After a reordering that stopped part way (one move a write, a later one refused): the stored
// undo snapshot with the list as it is now as the one the sort wrote, so that Undo (again, after
// an undo) finds the way back exactly. A snapshot that is not a dictionary starts afresh.
WritePlan::Plan partWay(const QVariant& storedUndo, const QStringList& now,
                        const ListKeys& keys = {});

// The lists from `from` to `to`, each one favourite moved further than the one before, the last
// `to` itself: Dash-to-Dock (75, with the Trash shown) misplaces icons when several move in one
// rewrite, and places them right one move at a time. Empty when `from` is `to`; just `to` when
// it holds other favourites than `from` (not a reordering).
QList<QStringList> movesTo(const QStringList& from, const QStringList& to);

}  // namespace kestrelle::FavoritesSort
