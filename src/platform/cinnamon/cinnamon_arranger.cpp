// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/cinnamon/cinnamon_arranger.h"

#include <QCoreApplication>
#include <QFile>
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

namespace kestrelle::Cinnamon {
namespace {

// Sorts Cinnamon's pinned apps by category and undoes that sort, each in two halves joined by an
// answer that comes later. The first half reads the list, plans the new order and hands a Pending
// to send(); the second runs in the answer's callback, where finish() either writes the lines or
// takes the earlier writes back, and settle() gets the final outcome. pending_ holds the one
// change under way, and sort() and undo() both refuse while it is set. Targets carries out the
// single writes of a plan, to the backup file or to Kestrelle's own settings.
Q_LOGGING_CATEGORY(lcPinned, "kestrelle.sort.cinnamon", QtInfoMsg)

constexpr char kUndoKey[] = "cinnamonPinnedSortUndo";
// A label, not a path: the backup step of a sort plan carries it as its target, and sort() and
// Targets::write() compare against it to tell the backup from a setting.
constexpr char kBackupTarget[] = "cinnamon:pinned-backup";
constexpr char kBackupFileName[] = "cinnamon-pinned-apps-before-sort.plist";

DockArranger::Outcome failed(const QString& message, const QString& detail) {
  qCWarning(lcPinned).noquote() << message << "-" << detail;
  return {.changed = false, .refusal = message, .detail = detail, .spacersInPlace = {}};
}

// Both texts go in with one arg() call, so a file name that holds "%1" stays as it is; chained
// calls would take it for a placeholder.
DockArranger::Outcome unreadable(const PinnedList::Read& read) {
  return failed(QCoreApplication::translate("Sort", "Couldn't read Cinnamon's pinned apps"),
                QCoreApplication::translate("Sort", "%1 %2; nothing was changed.")
                    .arg(read.file, read.problem));
}

DockArranger::Outcome notSent() {
  return failed(QCoreApplication::translate("Sort", "Couldn't reach Cinnamon"),
                QCoreApplication::translate("Sort",
                                            "Cinnamon's shell did not take the new order of the "
                                            "pinned apps (is it running?); nothing was changed."));
}

QString whyNotStored(PinnedWrite::Result result, const QString& file) {
  using PinnedWrite::Result;
  switch (result) {
    case Result::Changed:
      return QCoreApplication::translate(
          "Sort",
          "The pinned apps changed while they were being sorted; nothing was changed. "
          "Try again.");
    case Result::Unsaved:
      return QCoreApplication::translate(
                 "Sort",
                 "%1 could not be written, so Cinnamon kept the pinned apps as they "
                 "were; nothing was changed.")
          .arg(file);
    case Result::Gone:
      return QCoreApplication::translate(
          "Sort",
          "The window list whose pinned apps were read no longer runs; nothing was "
          "changed.");
    // The script compares its deadline with the clock before it looks for the applet, so a late
    // run leaves the list alone.
    case Result::Late:
    case Result::NoAnswer:
      return QCoreApplication::translate(
          "Sort",
          "Cinnamon did not answer in time, and gives up a change it takes too late; "
          "nothing was changed.");
    // finish() asks only about results other than Stored, which is listed to keep the switch
    // complete; Failed takes the general text below.
    case Result::Stored:
    case Result::Failed:
      break;
  }
  return QCoreApplication::translate(
      "Sort",
      "Cinnamon refused the new order of the pinned apps (this version may not be "
      "supported); nothing was changed.");
}

DockArranger::Outcome stillWaiting() {
  return failed(QCoreApplication::translate("Sort", "Cinnamon has not answered yet"),
                QCoreApplication::translate("Sort",
                                            "The last change of the pinned apps still waits for "
                                            "Cinnamon; try again once it is done."));
}

// Gives nullopt when the sort may go on: a plan with 2 groups passes, one with 1 or 0 is refused.
std::optional<DockArranger::Outcome> oneGroup(const FavoritesSort::SortPlan& plan) {
  if (plan.groups > 1) return std::nullopt;
  return failed(
      QCoreApplication::translate("Sort", "All your pinned apps fall into one category"),
      QCoreApplication::translate("Sort",
                                  "Sorting them would keep their order and only remove the lines "
                                  "between them, so nothing was changed."));
}

}  // namespace

Arranger::Arranger(PinnedList& list, Dirs applicationDirs)
    : list_(list), dirs_(std::move(applicationDirs)) {
  // An empty std::function throws when called, so the default is filled in here. As a function it
  // is asked again at each sort and undo.
  if (!dirs_) dirs_ = [] { return DesktopId::applicationDirs(); };
}

QString Arranger::backupPath() {
  return Paths::applicationSupportDir() + '/' + QLatin1String(DockPrefs::backupFolder) + '/' +
         QLatin1String(kBackupFileName);
}

FavoritesSort::ListKeys Arranger::keys() {
  return {.undoKey = kUndoKey, .backupTarget = kBackupTarget, .listName = "pinned-apps"};
}

QString Arranger::undoKey() const {
  return QString::fromLatin1(kUndoKey);
}

// The icon size is not used. Each check that can refuse or find nothing to do comes before the
// first write, so those early returns leave both the settings and the list as they were.
DockArranger::Outcome Arranger::sort(double) {
  if (pending_) return stillWaiting();
  const PinnedList::Read list = list_.read();
  if (!list.ids) return unreadable(list);
  const DesktopFavorites::Read read =
      DesktopFavorites::read(*list.ids, dirs_(), /*refuseNonFiles=*/true);
  if (read.blockedPath)
    return failed(QCoreApplication::translate("Sort", "Couldn't read a pinned app's desktop entry"),
                  QCoreApplication::translate(
                      "Sort", "%1 %2, so its category is unknown; nothing was changed.")
                      .arg(*read.blockedPath, RegularFile::describe(read.blockedBy)));

  PrefsDomain& prefs = Preferences::standard();
  const QSet<QString> linesBefore = LineSet::read();
  const FavoritesSort::SortPlan plan = FavoritesSort::planSort(
      read.favorites, linesBefore, prefs.dictionaryForKey(LineStyles::key).value_or(QVariantMap{}));
  // A second press: a new snapshot would hold the sorted state and lose the user's own order.
  if (plan.favorites == *list.ids && plan.lines == linesBefore) return {};
  // Comes after the check for an unchanged plan: a list that already stands as planned gives an
  // empty outcome, not this refusal, even with a single group.
  if (const std::optional<DockArranger::Outcome> one = oneGroup(plan)) return *one;

  // The writes come in two parts: `before` is applied here, ahead of the list, and `after` waits
  // in the Pending until finish() knows that the shell stored the list.
  const FavoritesSort::Writes writes =
      FavoritesSort::sortWrites(plan, *list.ids, prefs.objectForKey(undoKey()), keys());
  Targets targets;
  const PlanApplier::Applied applied = PlanApplier::apply(writes.before, targets);
  if (!applied.held()) {
    // The step that failed decides the text: the backup file, or else Kestrelle's settings.
    // Nothing has been sent to the shell at this point.
    if (writes.before.steps.at(applied.failedStep).write.target == QLatin1String(kBackupTarget))
      return failed(
          QCoreApplication::translate("Sort", "Couldn't keep a backup of Cinnamon's pinned apps"),
          QCoreApplication::translate("Sort", "%1 could not be written; nothing was changed.")
              .arg(backupPath()));
    return failed(QCoreApplication::translate("Sort", "Couldn't store the undo for the sort"),
                  QCoreApplication::translate(
                      "Sort", "Kestrelle's settings could not be written; nothing was changed."));
  }
  return send(Pending{
      .undo = false, .before = *list.ids, .writes = writes, .wroteBackup = targets.wroteBackup});
}

// The snapshot is looked at before the list, so with nothing to undo the outcome is empty even
// when the list could not be read.
DockArranger::Outcome Arranger::undo() {
  if (pending_) return stillWaiting();
  PrefsDomain& prefs = Preferences::standard();
  const QVariant snapshot = prefs.objectForKey(undoKey());
  if (!snapshot.isValid()) return {};
  const PinnedList::Read list = list_.read();
  if (!list.ids) return unreadable(list);
  // Unlike the sort, this goes on past a desktop entry that does not read: the order to restore
  // comes from the snapshot, not from the categories.
  const DesktopFavorites::Read read =
      DesktopFavorites::read(*list.ids, dirs_(), /*refuseNonFiles=*/false);
  const QVariantMap stylesNow = prefs.dictionaryForKey(LineStyles::key).value_or(QVariantMap{});
  const std::optional<FavoritesSort::UndoPlan> plan =
      FavoritesSort::planUndo(snapshot, read.favorites, LineSet::read(), stylesNow);
  if (!plan) {
    qCWarning(lcPinned) << "The undo snapshot of the pinned apps is damaged; nothing to undo";
    return {};
  }
  // wroteBackup keeps its default of false, so an undo that the shell refuses does not delete the
  // backup file.
  return send(Pending{.undo = true,
                      .before = *list.ids,
                      .writes = FavoritesSort::undoWrites(*plan, stylesNow, keys())});
}

DockArranger::Outcome Arranger::send(Pending pending) {
  // The callback holds the number generation_ will have once the write is sent: at 4 it captures
  // 5, and the increment below makes them equal. life_ is tested first, because after the
  // arranger's end no member may be touched. pending_ is set only after write() returns, so this
  // relies on the answer coming later; one given inside write() would be dropped.
  auto answered = [this, life = std::weak_ptr<int>(life_),
                   generation = generation_ + 1](const PinnedWrite::Checked& answer) {
    // An answer to a write this arranger no longer waits for changes nothing.
    if (life.expired() || !pending_ || generation != generation_) return;
    // Emptied before settle(), so that a sort or undo started from there is not turned away as
    // still waiting.
    const Pending p = *std::exchange(pending_, std::nullopt);
    settle(finish(p, answer));
  };
  // `before` goes along as the expected list, which the script compares with the applet's. If [a,
  // b] was read and c was pinned since, the applet holds [a, b, c] and answers "changed" instead
  // of losing c.
  const bool sent = list_.write(pending.before, pending.writes.favorites, std::move(answered));
  if (!sent) {
    // The callback never runs after a false, so the writes made ahead of the list have to go back
    // here.
    takeBack(pending);
    return notSent();
  }
  ++generation_;
  pending_ = std::move(pending);
  // Not a final refusal: `pending` marks it as provisional, and the real outcome follows through
  // settle().
  return {.changed = false,
          .refusal = QCoreApplication::translate("Sort", "Cinnamon is slow to answer"),
          .detail = QCoreApplication::translate(
              "Sort",
              "The new order of the pinned apps was sent to Cinnamon and waits there. If "
              "Cinnamon takes it, Kestrelle puts the lines with it; if it does not answer in "
              "time, nothing changes."),
          .spacersInPlace = {},
          .pending = true,
          .spacingMs = 0};
}

DockArranger::Outcome Arranger::finish(const Pending& p, const PinnedWrite::Checked& answer) {
  Targets targets;
  if (answer.result != PinnedWrite::Result::Stored) {
    // The script changes nothing unless it stores the whole list: what was written before it
    // goes back with it, and a backup of a list that was never changed goes too.
    const QString file = list_.read().file;
    const bool back = takeBack(p);
    QString detail = whyNotStored(answer.result, file);
    if (!back)
      detail += ' ' + QCoreApplication::translate(
                          "Sort",
                          "Kestrelle's settings could not be written back either, and "
                          "Undo may now offer to put back an order that was never "
                          "changed.");
    return failed(QCoreApplication::translate("Sort", "Couldn't write Cinnamon's pinned apps"),
                  detail);
  }
  // From here the shell holds the new order, so `changed` is true even when the lines cannot be
  // stored; only the text differs between a sort and an undo.
  if (!PlanApplier::apply(p.writes.after, targets).failedThen.isEmpty())
    return {.changed = true,
            .refusal = QCoreApplication::translate("Sort", "Couldn't store the lines"),
            .detail = p.undo ? QCoreApplication::translate(
                                   "Sort",
                                   "The pinned apps are back in their order from before the "
                                   "sort, but Kestrelle's settings could not be written, so the "
                                   "lines are not all back.")
                             : QCoreApplication::translate(
                                   "Sort",
                                   "The pinned apps are sorted, but Kestrelle's settings could "
                                   "not be written, so the lines between the groups are "
                                   "missing."),
            .spacersInPlace = {}};
  return {.changed = true, .refusal = {}, .detail = {}, .spacersInPlace = {}};
}

// sort() sends the list only after the whole `before` plan held, so all its steps are taken back,
// not just the first few.
bool Arranger::takeBack(const Pending& p) {
  Targets targets;
  const bool back =
      PlanApplier::takeBack(p.writes.before, p.writes.before.steps.size(), targets).isEmpty();
  // Only a backup made by this same sort is removed; an older one holds the order from before an
  // earlier sort and has to stay.
  if (p.wroteBackup) QFile::remove(backupPath());
  return back;
}

bool Arranger::Targets::write(const WritePlan::Write& write) {
  if (write.target == QLatin1String(kBackupTarget)) {
    const QString path = backupPath();
    // An existing backup counts as written and is not replaced, as a later sort would overwrite
    // the user's first order with a sorted one. wroteBackup stays false, so takeBack() leaves the
    // file too.
    if (QFileInfo::exists(path)) return true;
    wroteBackup = plist::writeFileAtomically(path, write.value.toMap());
    return wroteBackup;
  }
  // An empty optional means that the target is not one of Kestrelle's own settings; with the
  // backup handled above, no store is left and the step fails.
  if (const std::optional<bool> own = writeOwnSetting(write)) return *own;
  qCWarning(lcPinned).noquote() << "No such store:" << write.target;
  return false;
}

}  // namespace kestrelle::Cinnamon
