// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "dock/favorites_sort.h"

#include <QHash>
#include <QUrl>

#include "dock/category_sort.h"
#include "dock/dock_prefs.h"
#include "dock/launcher_sort.h"
#include "settings/line_settings.h"
#include "settings/string_order.h"

namespace kestrelle::FavoritesSort {
namespace {

// A favourite as the category plans take an app: its desktop file as the tile's URL (the item
// key is then the file's path), its id alongside.
QVariantMap tileOf(const Favorite& f) {
  return QVariantMap{
      {QString::fromLatin1(DockPrefs::tileDataKey),
       QVariantMap{{QString::fromLatin1(DockPrefs::fileDataKey),
                    QVariantMap{{QString::fromLatin1(DockPrefs::urlStringKey),
                                 QUrl::fromLocalFile(*f.path).toString(QUrl::FullyEncoded)}}},
                   {QString::fromLatin1(DockPrefs::fileLabelKey), f.id}}},
      {QString::fromLatin1(idField), f.id},
  };
}

// The way back from a tile to its favourite, by the field tileOf adds; empty for a tile without
// it.
QString idOf(const QVariant& tile) {
  return tile.toMap().value(QString::fromLatin1(idField)).toString();
}

// The favourites a plan may reorder. Both members hold the same ids, the set for quick lookups.
struct Movable {
  QVariantList tiles;
  QSet<QString> ids;
};

Movable movableOf(const QList<Favorite>& favorites) {
  Movable out;
  for (const Favorite& f : favorites) {
    // A repeated id gives one tile, from its first place in the list.
    if (!f.path || out.ids.contains(f.id)) continue;
    out.tiles.append(tileOf(f));
    out.ids.insert(f.id);
  }
  return out;
}

QStringList idsOf(const QList<Favorite>& favorites) {
  QStringList out;
  for (const Favorite& f : favorites) out.append(f.id);
  return out;
}

// Strict on purpose: one element that is not a string rejects the whole list, so a damaged
// snapshot can't yield a shortened list of favourites. An absent field is rejected the same way.
std::optional<QStringList> stringList(const QVariant& value) {
  if (value.typeId() != QMetaType::QVariantList) return std::nullopt;
  QStringList out;
  for (const QVariant& item : value.toList()) {
    if (item.typeId() != QMetaType::QString) return std::nullopt;
    out.append(item.toString());
  }
  return out;
}

}  // namespace

// Sorts only the movable tiles, then maps the sorted tiles back to ids and lays them into the
// places those ids held in the full list.
SortPlan planSort(const QList<Favorite>& favorites, const QSet<QString>& lines,
                  const QVariantMap& styles) {
  const auto [tiles, movable] = movableOf(favorites);
  QHash<QString, QString> groups;
  for (const Favorite& f : favorites) groups.insert(f.id, f.group);
  const CategorySort::SortPlan plan = CategorySort::planSort(
      tiles, QStringList(lines.cbegin(), lines.cend()), styles, {},
      [&groups](const QVariantMap& tile) { return groups.value(idOf(tile)); },
      /*lineAfterFinder=*/false);
  QStringList order;
  for (const QVariant& tile : plan.sortedApps) order.append(idOf(tile));
  const QStringList before = idsOf(favorites);
  SortPlan out{.favorites = LauncherSort::placeInto(before, movable, order),
               .lines = plan.lines,
               .snapshot = plan.snapshot,
               .groups = plan.groups};
  // Stored as QVariantList because stringList accepts no other type when planUndo reads the field
  // back.
  out.snapshot.insert(favoritesField, QVariantList(before.cbegin(), before.cend()));
  out.snapshot.insert(sortedFavoritesField,
                      QVariantList(out.favorites.cbegin(), out.favorites.cend()));
  return out;
}

std::optional<UndoPlan> planUndo(const QVariant& snapshot, const QList<Favorite>& now,
                                 const QSet<QString>& linesNow, const QVariantMap& stylesNow) {
  const std::optional<CategorySort::UndoPlan> before = CategorySort::planUndo(snapshot);
  if (!before) return std::nullopt;
  const QVariantMap fields = snapshot.toMap();
  const std::optional<QStringList> listBefore = stringList(fields.value(favoritesField));
  if (!listBefore) return std::nullopt;
  // May be absent without failing the undo, which then takes the merging path below.
  const std::optional<QStringList> sorted = stringList(fields.value(sortedFavoritesField));

  const auto [tiles, movable] = movableOf(now);
  const CategorySort::UndoPlan merged =
      CategorySort::mergeUndo(*before, tiles, linesNow, stylesNow);
  // Lines and styles come from the merge on both paths; only the list of favourites differs.
  UndoPlan out{.favorites = {}, .lines = merged.lines, .styles = merged.styles};
  const QStringList idsNow = idsOf(now);
  // With [a, b, c] sorted to [b, a, c], a list still reading [b, a, c] goes back to [a, b, c],
  // entries without a path included.
  if (sorted && *sorted == idsNow) {
    out.favorites = *listBefore;
    return out;
  }
  // A favourite removed since the sort was removed by the user: it stays gone.
  QStringList order;
  for (const QVariant& tile : merged.apps) {
    const QString id = idOf(tile);
    // The merged tiles can name favourites that are gone or can't be moved now; only current
    // movable ids go on, each once.
    if (movable.contains(id) && !order.contains(id)) order.append(id);
  }
  out.favorites = LauncherSort::placeInto(idsNow, movable, order);
  return out;
}

Writes sortWrites(const SortPlan& plan, const QStringList& listBefore, const QVariant& earlierUndo,
                  const ListKeys& keys) {
  const QString undo = WritePlan::settingTarget(QString::fromLatin1(keys.undoKey));
  // Has no way back, so the backup stays even when the list is refused; the snapshot beside it is
  // restored to `earlierUndo`.
  const WritePlan::Write backup{
      .target = QString::fromLatin1(keys.backupTarget),
      .value = QVariantMap{{QString::fromLatin1(keys.listName),
                            QVariantList(listBefore.cbegin(), listBefore.cend())}}};
  // Stored before the list is sent: whenever the list is taken, Undo finds its way back.
  return {
      .before = {.steps = {{backup, std::nullopt},
                           {{undo, plan.snapshot}, WritePlan::Write{undo, earlierUndo}}},
                 .then = {}},
      .favorites = plan.favorites,
      .after = {.steps = {},
                .then = {{QString::fromLatin1(WritePlan::linesTarget), sortedKeys(plan.lines)}}}};
}

// Nothing is written ahead of the list: the snapshot is still there if the store refuses, and undo
// can be tried again.
Writes undoWrites(const UndoPlan& plan, const QVariantMap& stylesNow, const ListKeys& keys) {
  Writes out{
      .before = {},
      .favorites = plan.favorites,
      .after = {.steps = {},
                .then = {{QString::fromLatin1(WritePlan::linesTarget), sortedKeys(plan.lines)}}}};
  if (plan.styles != stylesNow)
    out.after.then.append(
        {WritePlan::settingTarget(QString::fromLatin1(LineStyles::key)), plan.styles});
  // The invalid value stands for removing the setting.
  out.after.then.append({WritePlan::settingTarget(QString::fromLatin1(keys.undoKey)), QVariant()});
  return out;
}

// Replaces only the sorted list and keeps the snapshot's other fields, so planUndo sees `now` as
// the sort's own result and puts the earlier list back whole.
WritePlan::Plan partWay(const QVariant& storedUndo, const QStringList& now, const ListKeys& keys) {
  QVariantMap snapshot =
      storedUndo.typeId() == QMetaType::QVariantMap ? storedUndo.toMap() : QVariantMap{};
  snapshot.insert(QString::fromLatin1(sortedFavoritesField),
                  QVariantList(now.cbegin(), now.cend()));
  return {.steps = {},
          .then = {{WritePlan::settingTarget(QString::fromLatin1(keys.undoKey)), snapshot}}};
}

QList<QStringList> movesTo(const QStringList& from, const QStringList& to) {
  if (from == to) return {};
  QStringList a = from, b = to;
  a.sort();
  b.sort();
  // Compared as sorted copies, so repeated ids count too. Past this check every id of `to` is sure
  // to be found in `now`.
  if (a != b) return {to};
  QList<QStringList> out;
  QStringList now = from;
  // Before each step the first i places already match `to`, so the search starts at i + 1. From
  // [a, b, c] to [c, b, a], c moves to 0 giving [c, a, b], then b to 1 giving [c, b, a]: two
  // lists.
  for (qsizetype i = 0; i < to.size(); ++i) {
    if (now.at(i) == to.at(i)) continue;
    now.move(now.indexOf(to.at(i), i + 1), i);
    out.append(now);
  }
  return out;
}

}  // namespace kestrelle::FavoritesSort
