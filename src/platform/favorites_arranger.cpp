// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/favorites_arranger.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <utility>

#include "dock/desktop_id.h"
#include "dock/dock_prefs.h"
#include "platform/desktop_favorites.h"
#include "platform/own_settings_write.h"
#include "settings/line_set.h"
#include "settings/line_settings.h"
#include "settings/paths.h"
#include "settings/plist.h"
#include "settings/prefs_store.h"
#include "settings/regular_file.h"

namespace kestrelle {
namespace {

Q_LOGGING_CATEGORY(lcFavorites, "kestrelle.sort.favorites", QtInfoMsg)

using FavoritesSort::Favorite;

// Logs the refusal and returns it with `changed` false; finish() sets that to true itself when
// part of a new order was stored.
DockArranger::Outcome failed(const QString& message, const QString& detail) {
  qCWarning(lcFavorites).noquote() << message << "-" << detail;
  return {.changed = false, .refusal = message, .detail = detail, .spacersInPlace = {}};
}

DockArranger::Outcome unreadable() {
  return failed(
      QCoreApplication::translate("Sort", "Couldn't read GNOME Shell's favourites"),
      QCoreApplication::translate("Sort",
                                  "The setting \"favorite-apps\" of org.gnome.shell did not read "
                                  "(is GNOME Shell installed?); nothing was changed."));
}

DockArranger::Outcome unwritten() {
  return failed(QCoreApplication::translate("Sort", "Couldn't write GNOME Shell's favourites"),
                QCoreApplication::translate(
                    "Sort",
                    "The setting \"favorite-apps\" of org.gnome.shell did not take the "
                    "new order; nothing was changed."));
}

// With one group (or none: no entry names a category) the order stays as it is and the sort
// would only take away the lines between the favourites, which reads as lost work: refused,
// saying why, before anything is written.
std::optional<DockArranger::Outcome> oneGroup(const FavoritesSort::SortPlan& plan) {
  if (plan.groups > 1) return std::nullopt;
  return failed(
      QCoreApplication::translate("Sort", "All your favourites fall into one category"),
      QCoreApplication::translate("Sort",
                                  "Sorting them would keep their order and only remove the lines "
                                  "between them, so nothing was changed."));
}

// Holds either the favourites or a refusal: with `refusal` set the list is empty and must not be
// planned from, since it would look like a user without favourites.
struct Read {
  QList<Favorite> favorites;
  // Set when an entry's place holds something that is not a file: the sort is refused.
  std::optional<DockArranger::Outcome> refusal;
};

Read readFavorites(const QStringList& ids, const QStringList& dirs, bool refuseNonFiles) {
  DesktopFavorites::Read read = DesktopFavorites::read(ids, dirs, refuseNonFiles);
  if (!read.blockedPath) return {.favorites = std::move(read.favorites), .refusal = std::nullopt};
  return {.favorites = {},
          .refusal = failed(
              QCoreApplication::translate("Sort", "Couldn't read a favourite's desktop entry"),
              QCoreApplication::translate("Sort",
                                          "%1 %2, so its category is unknown; nothing was changed.")
                  .arg(*read.blockedPath, RegularFile::describe(read.blockedBy)))};
}

}  // namespace

// The store is kept by reference and must outlive the arranger. sort() and undo() call the folder
// function anew, so a change in the folders is picked up.
FavoritesArranger::FavoritesArranger(FavoritesSort::Store& store, Dirs applicationDirs)
    : store_(store), dirs_(std::move(applicationDirs)) {
  // An empty std::function throws when it is called, so the default takes its place here and the
  // other methods call dirs_ without a check.
  if (!dirs_) dirs_ = [] { return DesktopId::applicationDirs(); };
}

QString FavoritesArranger::backupPath() {
  return Paths::applicationSupportDir() + '/' + QLatin1String(DockPrefs::backupFolder) + '/' +
         QLatin1String(FavoritesSort::backupFileName);
}

QString FavoritesArranger::undoKey() const {
  return QString::fromLatin1(FavoritesSort::undoKey);
}

DockArranger::Outcome FavoritesArranger::sort(double) {
  // Checked before the store is read: pending_ has room for one write, and a second send would
  // replace the first one's `before` list and its remaining writes.
  if (pending_) return stillWaiting();
  const std::optional<QStringList> ids = store_.favorites();
  if (!ids) return unreadable();
  const Read read = readFavorites(*ids, dirs_(), /*refuseNonFiles=*/true);
  if (read.refusal) return *read.refusal;

  PrefsDomain& prefs = Preferences::standard();
  const QSet<QString> linesBefore = LineSet::read();
  // Planning only computes. Nothing is stored up to the apply() below, so the returns before it
  // leave no trace. Absent line styles count as an empty map.
  const FavoritesSort::SortPlan plan = FavoritesSort::planSort(
      read.favorites, linesBefore, prefs.dictionaryForKey(LineStyles::key).value_or(QVariantMap{}));
  // A second press: a new snapshot would hold the sorted state and lose the user's own order.
  if (plan.favorites == *ids && plan.lines == linesBefore) return {};
  // Comes after the check for an unchanged plan, so that favourites already in their planned state
  // end quietly instead of with a refusal.
  if (const std::optional<DockArranger::Outcome> one = oneGroup(plan)) return *one;

  const FavoritesSort::Writes writes =
      FavoritesSort::sortWrites(plan, *ids, prefs.objectForKey(undoKey()));
  Targets targets;
  // Applied and checked before send(): undo() works from the stored snapshot, so a list sent
  // without it could not be put back.
  const PlanApplier::Applied applied = PlanApplier::apply(writes.before, targets);
  if (!applied.held()) {
    // The target of the failed step picks the message. The store has not been given a new list
    // yet, so the favourites are untouched in either case.
    if (writes.before.steps.at(applied.failedStep).write.target ==
        QLatin1String(FavoritesSort::backupTarget))
      return failed(
          QCoreApplication::translate("Sort", "Couldn't keep a backup of GNOME Shell's favourites"),
          QCoreApplication::translate("Sort", "%1 could not be written; nothing was changed.")
              .arg(backupPath()));
    return failed(QCoreApplication::translate("Sort", "Couldn't store the undo for the sort"),
                  QCoreApplication::translate(
                      "Sort", "Kestrelle's settings could not be written; nothing was changed."));
  }
  return send(Pending{.undo = false, .before = *ids, .writes = writes});
}

DockArranger::Outcome FavoritesArranger::undo() {
  if (pending_) return stillWaiting();
  PrefsDomain& prefs = Preferences::standard();
  // Looked up before the store is read, so that without a snapshot undo() ends with an empty
  // outcome even when GNOME's list can't be read.
  const QVariant snapshot = prefs.objectForKey(undoKey());
  if (!snapshot.isValid()) return {};
  const std::optional<QStringList> ids = store_.favorites();
  if (!ids) return unreadable();
  const Read read = readFavorites(*ids, dirs_(), /*refuseNonFiles=*/false);

  const QVariantMap stylesNow = prefs.dictionaryForKey(LineStyles::key).value_or(QVariantMap{});
  const std::optional<FavoritesSort::UndoPlan> plan =
      FavoritesSort::planUndo(snapshot, read.favorites, LineSet::read(), stylesNow);
  // A damaged snapshot is only logged; the caller gets the same empty outcome as with no snapshot,
  // and the list is left alone.
  if (!plan) {
    qCWarning(lcFavorites) << "The undo snapshot of the favourites is damaged; nothing to undo";
    return {};
  }
  return send(
      Pending{.undo = true, .before = *ids, .writes = FavoritesSort::undoWrites(*plan, stylesNow)});
}

DockArranger::Outcome FavoritesArranger::send(Pending pending) {
  // Asked before the list is sent, while the store still holds the list the moves start from.
  const int spacingMs = store_.spacingFor(pending.writes.favorites);
  // `generation_` is raised as the handler is built and copied into it: the first send carries 1,
  // the second 2, so a late answer to the first compares 1 with 2 and is dropped. The handler also
  // does nothing while pending_ is empty, so a write that the switch below finishes at once is not
  // finished twice.
  const FavoritesSort::Store::Write sent = store_.setFavorites(
      pending.writes.favorites, [this, generation = ++generation_](bool stored) {
        // An answer to a write this arranger no longer waits for changes nothing.
        if (!pending_ || generation != generation_) return;
        // Emptied before finish() and settle() run, so that code reached from settle() may start a
        // new sort or undo without being told that one is still waiting.
        const Pending p = *std::exchange(pending_, std::nullopt);
        settle(finish(p, stored));
      });
  // A result known at once goes through the same finish() as a late one, but its outcome is
  // returned directly and not passed to settle().
  switch (sent) {
    case FavoritesSort::Store::Write::Stored:
      return finish(pending, true);
    case FavoritesSort::Store::Write::Refused:
      return finish(pending, false);
    case FavoritesSort::Store::Write::Underway:
      break;
  }
  // From here on `pending` is moved from and must not be read; the text below asks pending_
  // instead.
  pending_ = std::move(pending);
  qCInfo(lcFavorites) << "The favourites were sent to GNOME's settings; waiting for their answer";
  // A refusal text with `pending` set is a notice, not a failure: the list may still be stored,
  // and the final outcome then comes through settle().
  return {.changed = false,
          .refusal = QCoreApplication::translate("Sort", "GNOME's settings are slow to answer"),
          .detail = pending_->undo ? QCoreApplication::translate(
                                         "Sort",
                                         "The favourites' order from before the sort was sent "
                                         "and waits there. Once GNOME's settings store it, "
                                         "Kestrelle puts the lines back with it; if they refuse "
                                         "it, nothing changes.")
                                   : QCoreApplication::translate(
                                         "Sort",
                                         "The sorted order of the favourites was sent and waits "
                                         "there. Once GNOME's settings store it, Kestrelle puts "
                                         "the lines between the groups and Undo becomes "
                                         "available; if they refuse it, nothing changes."),
          .spacersInPlace = {},
          .pending = true,
          .spacingMs = spacingMs};
}

DockArranger::Outcome FavoritesArranger::finish(const Pending& p, bool stored) {
  PrefsDomain& prefs = Preferences::standard();
  // Read again only after a refusal. With `stored` true, `now` is empty and the check for a
  // partial write is skipped; a list that can't be read leaves it empty as well and counts as
  // refused whole.
  const std::optional<QStringList> now = stored ? std::nullopt : store_.favorites();
  // With [a, b, c] before and [c, b, a] wanted, a store that took one move and refused the next
  // may hold [c, a, b]. That differs from `before`, so the write is partial; reading [a, b, c]
  // again means that nothing was taken.
  if (now && *now != p.before) {
    // A reordering goes one move a write, and a later one was refused: the list is part way. The
    // snapshot stays, so that Undo (again, after an undo) finds the way back: exactly, as from
    // a list the sort wrote.
    // Should that not be stored, Undo still finds the order from before by merging.
    Targets targets;
    PlanApplier::apply(FavoritesSort::partWay(prefs.objectForKey(undoKey()), *now), targets);
    DockArranger::Outcome partly =
        failed(QCoreApplication::translate("Sort", "Couldn't write GNOME Shell's favourites"),
               QCoreApplication::translate(
                   "Sort",
                   "The setting \"favorite-apps\" of org.gnome.shell took only part "
                   "of the new order. Undo puts back the order from before the sort."));
    partly.changed = true;
    return partly;
  }
  Targets targets;
  if (!stored) {
    // undo() applies no writes ahead of the list, so there is nothing to take back, and the
    // snapshot stays for another try.
    if (p.undo) return unwritten();
    // The list stayed as it was: so must the way back from an earlier sort.
    if (PlanApplier::takeBack(p.writes.before, p.writes.before.steps.size(), targets).isEmpty())
      return unwritten();
    return failed(
        QCoreApplication::translate("Sort", "Couldn't write GNOME Shell's favourites"),
        QCoreApplication::translate("Sort",
                                    "The setting \"favorite-apps\" of org.gnome.shell did not take "
                                    "the new order, so the favourites are as they were; but "
                                    "Kestrelle's settings could not be written back either, and "
                                    "Undo may now offer to put back an order that was never "
                                    "changed."));
  }
  // These writes belong to the new order and are made only now that the list is stored; made
  // earlier, a refusal would leave lines for an order that never came.
  const bool settings = PlanApplier::apply(p.writes.after, targets).failedThen.isEmpty();
  // The list is stored by now and is not rolled back, so `changed` stays true beside the refusal.
  if (!settings)
    return {.changed = true,
            .refusal = QCoreApplication::translate("Sort", "Couldn't store the lines"),
            .detail = p.undo ? QCoreApplication::translate(
                                   "Sort",
                                   "The favourites are back in their order from before "
                                   "the sort, but Kestrelle's settings could not be "
                                   "written, so the lines are not all back.")
                             : QCoreApplication::translate(
                                   "Sort",
                                   "The favourites are sorted, but Kestrelle's settings "
                                   "could not be written, so the lines between the "
                                   "groups are missing."),
            .spacersInPlace = {}};
  return {.changed = true, .refusal = {}, .detail = {}, .spacersInPlace = {}};
}

bool FavoritesArranger::Targets::write(const WritePlan::Write& write) {
  if (write.target == QLatin1String(FavoritesSort::backupTarget)) {
    const QString path = backupPath();
    // A file already there counts as written, which lets the plan go on; writing it again on a
    // later sort would replace the user's own order.
    return QFileInfo::exists(path) || plist::writeFileAtomically(path, write.value.toMap());
  }
  // An absent result means that the target is not one of Kestrelle's own settings; false is a
  // failed write and is handed on as it is.
  if (const std::optional<bool> own = writeOwnSetting(write)) return *own;
  qCWarning(lcFavorites).noquote() << "No such store:" << write.target;
  return false;
}

DockArranger::Outcome FavoritesArranger::stillWaiting() {
  return failed(
      QCoreApplication::translate("Sort", "GNOME's settings have not answered yet"),
      QCoreApplication::translate("Sort",
                                  "The last change of the favourites still waits for GNOME's "
                                  "settings; try again once it is done."));
}

}  // namespace kestrelle
