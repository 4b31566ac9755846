// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/plasma/plasma_arranger.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QStringDecoder>
#include <utility>

#include "dock/desktop_categories.h"
#include "dock/desktop_id.h"
#include "dock/dock_prefs.h"
#include "platform/own_settings_write.h"
#include "settings/line_set.h"
#include "settings/line_settings.h"
#include "settings/paths.h"
#include "settings/plist.h"
#include "settings/prefs_store.h"
#include "settings/regular_file.h"

namespace kestrelle::Plasma {
namespace {

// Sorts the launchers of Plasma's task managers into groups, or puts the old order back, by
// exchanging scripts with plasmashell. sort() and undo() only start the work: begin() marks the
// arranger busy and returns a pending outcome, while read() asks for the current lists. Once they
// arrive, planned() works out the change, storing the backup and the undo first when it sorts, and
// send() has the new lists written. finish() then stores the lines or takes the stored values
// back, depending on the answer. The final outcome goes through end(), which frees the arranger
// for the next run.
Q_LOGGING_CATEGORY(lcPlasmaSort, "kestrelle.sort.plasma", QtInfoMsg)

using FavoritesSort::Favorite;

// A desktop entry is a few kilobytes; anything this large is not one.
constexpr qint64 kMaxEntryBytes = 1 << 20;

// `changed` is false here even when finish() reports a write that plasmashell did not confirm; in
// that case it means "not known to have changed", not "surely untouched".
DockArranger::Outcome failed(const QString& message, const QString& detail) {
  qCWarning(lcPlasmaSort).noquote() << message << "-" << detail;
  return {.changed = false, .refusal = message, .detail = detail, .spacersInPlace = {}};
}

// Only for the reading script, before anything was written, which is why both texts can say that
// nothing was changed. Whatever is not a timeout counts as a refusal.
DockArranger::Outcome unanswered(const Script::Answer& answer) {
  if (answer.kind == Script::Answer::Kind::TimedOut)
    return failed(QCoreApplication::translate("Sort", "Plasma did not answer"),
                  QCoreApplication::translate(
                      "Sort",
                      "plasmashell did not answer Kestrelle's request for the task manager's "
                      "launchers in time; nothing was changed."));
  return failed(QCoreApplication::translate("Sort", "Couldn't read Plasma's task manager"),
                QCoreApplication::translate(
                    "Sort",
                    "plasmashell refused Kestrelle's request for the task manager's launchers "
                    "(is Plasma running?); nothing was changed."));
}

// Check `refusal` first: when it is set, `reads` holds only the applets finished before the
// offending launcher.
struct Reads {
  QList<PlasmaSort::Read> reads;
  std::optional<DockArranger::Outcome> refusal;
};

// The launchers with their desktop files and categories. One whose file is not found, is too
// large, cannot be opened or is not UTF-8 text keeps its place, as Plasma shows no app from it
// either. Something that is not a file where an entry should be is never waited on; with
// `refuseNonFiles` the sort is refused naming it.
Reads readLaunchers(const QList<PlasmaSort::Applet>& applets, const QStringList& dirs,
                    bool refuseNonFiles) {
  Reads out;
  for (const PlasmaSort::Applet& applet : applets) {
    PlasmaSort::Read read{.applet = applet, .launchers = {}};
    for (const QString& launcher : applet.launchers) {
      const PlasmaSort::LauncherRef ref = PlasmaSort::refOf(launcher);
      // The id stays the launcher's text exactly as it was read, whatever file it resolves to.
      Favorite f{.id = launcher, .path = {}, .group = {}};
      if (ref.desktopId) f.path = DesktopId::resolve(*ref.desktopId, dirs);
      // A path the launcher names itself wins over the file found by desktop id, but only if
      // something exists there; otherwise the earlier result stands.
      if (ref.path && QFileInfo::exists(*ref.path)) f.path = ref.path;
      if (f.path) {
        RegularFile::Problem problem = RegularFile::Problem::none;
        const std::optional<QByteArray> bytes =
            RegularFile::read(*f.path, kMaxEntryBytes, 0, &problem);
        // An undo passes false here: it puts back a known order, so a launcher with something odd
        // at its path merely loses its path and group instead of blocking the way back.
        if (refuseNonFiles &&
            (problem == RegularFile::Problem::fifo || problem == RegularFile::Problem::folder ||
             problem == RegularFile::Problem::special)) {
          out.refusal = failed(
              QCoreApplication::translate("Sort", "Couldn't read a launcher's desktop entry"),
              QCoreApplication::translate("Sort",
                                          "%1 %2, so its category is unknown; nothing was changed.")
                  .arg(*f.path, RegularFile::describe(problem)));
          return out;
        }
        // The decoded text is not used. Converting to QString is what runs the decoder and sets
        // the state hasError() reads, so the conversion has to stay and has to come first.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = bytes ? utf8(*bytes) : QString();
        if (!bytes || utf8.hasError()) {
          // Without a path the launcher also has no group; that is how an unreadable entry is
          // handed on to the planning.
          f.path.reset();
        } else {
          f.group = DesktopCategories::groupFor(DesktopCategories::categoriesIn(*bytes));
        }
      }
      read.launchers.append(std::move(f));
    }
    out.reads.append(std::move(read));
  }
  return out;
}

// Where plasmashell could not save the lists they would be lost at the next login: refused
// before anything is written. A folder or a FIFO in the file's place is damage, not a file.
std::optional<DockArranger::Outcome> unsavable(const QString& appletsrc) {
  // Checks the file first and its folder second. Only a sort asks for this, in begin(), before
  // plasmashell hears of it; an undo goes ahead without it.
  const QFileInfo file(appletsrc);
  const QFileInfo folder(file.absolutePath());
  if (file.exists() && !file.isFile())
    return failed(QCoreApplication::translate("Sort", "Plasma's panel settings are damaged"),
                  QCoreApplication::translate(
                      "Sort",
                      "%1 is not a file, so Plasma could not keep a new order; nothing was "
                      "changed.")
                      .arg(appletsrc));
  // A missing file is fine as long as its folder can be written, since the file can then be
  // created. A folder that does not exist counts as not writable, so it is refused too.
  if ((file.exists() && !file.isWritable()) || (!file.exists() && !folder.isWritable()))
    return failed(QCoreApplication::translate("Sort", "Plasma can't save its panel settings"),
                  QCoreApplication::translate(
                      "Sort",
                      "%1 cannot be written, so Plasma would lose a new order at the next login; "
                      "nothing was changed.")
                      .arg(appletsrc));
  return std::nullopt;
}

// An interim outcome, not a result: `pending` tells the caller that the real one follows through
// settle() when plasmashell has answered or run out of time.
DockArranger::Outcome waiting(bool undo) {
  return {.changed = false,
          .refusal = QCoreApplication::translate("Sort", "Plasma is slow to answer"),
          .detail = undo ? QCoreApplication::translate(
                               "Sort",
                               "The task manager's order from before the sort waits for "
                               "plasmashell. Once it takes it, Kestrelle puts the lines back with "
                               "it; if it refuses it, nothing changes.")
                         : QCoreApplication::translate(
                               "Sort",
                               "The sorted order of the task manager waits for plasmashell. Once "
                               "it takes it, Kestrelle puts the lines between the groups and Undo "
                               "becomes available; if it refuses it, nothing changes."),
          .spacersInPlace = {},
          .pending = true,
          .spacingMs = 0};
}

}  // namespace

Arranger::Arranger(Runner run, QString appletsrc, Dirs applicationDirs)
    : run_(std::move(run)), appletsrc_(std::move(appletsrc)), dirs_(std::move(applicationDirs)) {
  // The folders are asked for again at each run, in planned(), rather than kept from construction,
  // so the lookup follows what the function returns at that moment.
  if (!dirs_) dirs_ = [] { return DesktopId::applicationDirs(); };
}

// The runner holds a reference to the client, not a copy, so the client must outlive every call
// made through it.
Arranger::Runner Arranger::through(Script::Client& client) {
  return [&client](const QString& script, std::function<void(const Script::Answer&)> done) {
    client.evaluate(script, budgetMs, std::move(done));
  };
}

QString Arranger::defaultAppletsrc() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/plasma-org.kde.plasma.desktop-appletsrc");
}

QString Arranger::backupPath() {
  return Paths::applicationSupportDir() + '/' + QLatin1String(DockPrefs::backupFolder) + '/' +
         QLatin1String(PlasmaSort::backupFileName);
}

QString Arranger::undoKey() const {
  return QString::fromLatin1(PlasmaSort::undoKey);
}

// The argument is ignored here. What returns is either a refusal from begin() or the interim
// outcome.
DockArranger::Outcome Arranger::sort(double) {
  return begin(false);
}

// Without a stored snapshot this returns an empty outcome at once: plasmashell is not asked, and
// settle() is not called.
DockArranger::Outcome Arranger::undo() {
  if (!Preferences::standard().objectForKey(undoKey()).isValid()) return {};
  return begin(true);
}

// One run at a time: a second sort or undo is refused while the first waits, as both would plan on
// lists that are about to change.
DockArranger::Outcome Arranger::begin(bool undo) {
  if (busy_)
    return failed(QCoreApplication::translate("Sort", "Plasma has not answered yet"),
                  QCoreApplication::translate(
                      "Sort",
                      "The last change of the task manager still waits for plasmashell; try "
                      "again once it is done."));
  if (!undo)
    if (const std::optional<Outcome> refusal = unsavable(appletsrc_)) return *refusal;
  // Set before read(), because a runner may answer at once. end() would then clear the mark before
  // read() returns, and setting it afterwards would leave the arranger busy for good.
  busy_ = true;
  read(undo);
  return waiting(undo);
}

void Arranger::read(bool undo) {
  run_(Script::readScript(), [this, undo,
                              alive = std::weak_ptr<bool>(alive_)](const Script::Answer& answer) {
    // An answer that comes after the arranger went (its host was replaced) changes nothing.
    if (alive.expired()) return;
    if (answer.kind != Script::Answer::Kind::Answered) return end(unanswered(answer));
    const std::optional<QList<PlasmaSort::Applet>> applets = Script::parseRead(answer.text);
    if (!applets)
      return end(failed(QCoreApplication::translate("Sort", "Couldn't read Plasma's task manager"),
                        QCoreApplication::translate(
                            "Sort",
                            "plasmashell's answer did not read as a list of launchers, or a "
                            "launcher holds characters Kestrelle does not write back; nothing "
                            "was changed.")));
    // No outcome means send() has taken over and sees to the end itself; calling end() here as
    // well would settle the same run twice.
    if (const std::optional<Outcome> done = planned(undo, *applets)) end(*done);
  });
}

// The plan on the lists read, and its first writes; what ends the sort or undo right here, or
// nothing when the lists were sent.
std::optional<DockArranger::Outcome> Arranger::planned(bool undo,
                                                       const QList<PlasmaSort::Applet>& applets) {
  PrefsDomain& prefs = Preferences::standard();
  const QVariantMap styles = prefs.dictionaryForKey(LineStyles::key).value_or(QVariantMap{});
  const Reads reads = readLaunchers(applets, dirs_(), /*refuseNonFiles=*/!undo);
  if (reads.refusal) return *reads.refusal;

  if (undo) {
    const std::optional<PlasmaSort::UndoPlan> plan =
        PlasmaSort::planUndo(prefs.objectForKey(undoKey()), reads.reads, LineSet::read(), styles);
    if (!plan) {
      qCWarning(lcPlasmaSort)
          << "The undo snapshot of the task manager is damaged; nothing to undo";
      // Neither changed nor refused: the damage is only logged, and the caller sees the same empty
      // outcome as when there is no snapshot.
      return Outcome{};
    }
    // Unlike a sort, an undo stores nothing before plasmashell has agreed, so a refusal leaves the
    // snapshot in place for another try.
    send({.undo = true, .writes = PlasmaSort::undoWrites(*plan, styles), .before = applets});
    return std::nullopt;
  }

  if (applets.isEmpty())
    return failed(QCoreApplication::translate("Sort", "No task manager found"),
                  QCoreApplication::translate(
                      "Sort",
                      "None of Plasma's panels holds a task manager with launchers; nothing was "
                      "changed."));
  const QSet<QString> linesBefore = LineSet::read();
  const PlasmaSort::SortPlan plan = PlasmaSort::planSort(reads.reads, linesBefore, styles);
  // A second press: a new snapshot would hold the sorted state and lose the user's own order.
  if (plan.applets == applets && plan.lines == linesBefore) return Outcome{};
  // Comes after the check for an unchanged plan, so launchers of one category with no lines to
  // remove end quietly, without this refusal.
  if (plan.groups <= 1)
    return failed(QCoreApplication::translate("Sort", "All your launchers fall into one category"),
                  QCoreApplication::translate(
                      "Sort",
                      "Sorting them would keep their order and only remove the lines between "
                      "them, so nothing was changed."));

  const PlasmaSort::Writes writes =
      PlasmaSort::sortWrites(plan, applets, prefs.objectForKey(undoKey()));
  Targets targets;
  // The backup and the undo must be stored before plasmashell is asked, so that a new order never
  // exists without a way back. If a step fails, the script is not sent and the launchers stay as
  // they were.
  const PlanApplier::Applied applied = PlanApplier::apply(writes.before, targets);
  if (!applied.held()) {
    // The index of the failed step leads back to its target, which tells whether the backup file
    // or Kestrelle's settings could not be written.
    if (writes.before.steps.at(applied.failedStep).write.target ==
        QLatin1String(PlasmaSort::backupTarget))
      return failed(
          QCoreApplication::translate("Sort",
                                      "Couldn't keep a backup of the task manager's launchers"),
          QCoreApplication::translate("Sort", "%1 could not be written; nothing was changed.")
              .arg(backupPath()));
    return failed(QCoreApplication::translate("Sort", "Couldn't store the undo for the sort"),
                  QCoreApplication::translate(
                      "Sort", "Kestrelle's settings could not be written; nothing was changed."));
  }
  send({.undo = false, .writes = writes, .before = applets});
  return std::nullopt;
}

// Pairs each planned list with the one read from the same containment and applet, and sends both.
// For example, a list read from containment 3, applet 7 as [b, a] and planned as [a, b] makes one
// change with the old and new order. A planned list whose task manager was not among those read is
// left out.
void Arranger::send(Pending pending) {
  QList<Script::Change> changes;
  for (const PlasmaSort::Applet& after : pending.writes.lists)
    for (const PlasmaSort::Applet& before : pending.before)
      if (before.containment == after.containment && before.applet == after.applet)
        changes.append({before, after.launchers});
  // With no list to send there is nothing to ask plasmashell, so a made-up agreement lets finish()
  // store the remaining settings all the same.
  if (changes.isEmpty()) return end(finish(pending, {Script::Answer::Kind::Answered, {}}));
  // Every launcher was read through the same check: a script is always made.
  const std::optional<QString> script = Script::writeScript(changes);
  // The callback carries its own copy of the plan and the changes, so the answer is checked
  // against what this run sent.
  run_(*script, [this, pending = std::move(pending), changes,
                 alive = std::weak_ptr<bool>(alive_)](const Script::Answer& answer) {
    if (alive.expired()) return;
    Script::Answer checked = answer;
    // An answer that does not read back as sent leaves the lists unknown, as no answer does.
    if (answer.kind == Script::Answer::Kind::Answered && !Script::parseWrite(answer.text, changes))
      checked.kind = Script::Answer::Kind::TimedOut;
    end(finish(pending, checked));
  });
}

// Turns plasmashell's answer to the write into the final outcome, and settles what becomes of the
// settings: taken back when it refused a sort, left alone when the answer is uncertain, completed
// when it agreed.
DockArranger::Outcome Arranger::finish(const Pending& p, const Script::Answer& answer) {
  Targets targets;
  switch (answer.kind) {
    case Script::Answer::Kind::Refused: {
      // planned() applied no steps for an undo, so there are none to take back.
      if (p.undo)
        return failed(
            QCoreApplication::translate("Sort", "Plasma refused the order from before the sort"),
            QCoreApplication::translate(
                "Sort",
                "plasmashell did not take the task manager's launchers (were they "
                "changed meanwhile?); nothing was changed."));
      // All steps had held before the script was sent, so all are taken back; an empty result
      // means each was restored. Otherwise the stored undo would describe a sort that never
      // happened.
      const bool back =
          PlanApplier::takeBack(p.writes.before, p.writes.before.steps.size(), targets).isEmpty();
      return failed(QCoreApplication::translate("Sort", "Plasma refused the new order"),
                    back ? QCoreApplication::translate(
                               "Sort",
                               "plasmashell did not take the task manager's launchers (were they "
                               "changed meanwhile?); nothing was changed.")
                         : QCoreApplication::translate(
                               "Sort",
                               "plasmashell did not take the task manager's launchers, so they are "
                               "as they were; but Kestrelle's settings could not be written back "
                               "either, and Undo may now offer to put back an order that was never "
                               "changed."));
    }
    // plasmashell may still have taken the lists, so the stored undo must stay: taking it back
    // could leave a sorted order with no way to reverse it.
    case Script::Answer::Kind::TimedOut:
      return failed(QCoreApplication::translate("Sort", "Plasma did not confirm the new order"),
                    QCoreApplication::translate(
                        "Sort",
                        "plasmashell did not say in time that it took the task manager's "
                        "launchers. The lines were left as they were; Undo puts back the order "
                        "from before the sort."));
    case Script::Answer::Kind::Answered:
      break;
  }
  // The lists have already changed at this point, so a failure here reports `changed` as true
  // together with a refusal.
  if (!PlanApplier::apply(p.writes.after, targets).failedThen.isEmpty())
    return {.changed = true,
            .refusal = QCoreApplication::translate("Sort", "Couldn't store the lines"),
            .detail = p.undo ? QCoreApplication::translate(
                                   "Sort",
                                   "The launchers are back in their order from before the sort, "
                                   "but Kestrelle's settings could not be written, so the lines "
                                   "are not all back.")
                             : QCoreApplication::translate(
                                   "Sort",
                                   "The launchers are sorted, but Kestrelle's settings could not "
                                   "be written, so the lines between the groups are missing."),
            .spacersInPlace = {}};
  return {.changed = true, .refusal = {}, .detail = {}, .spacersInPlace = {}};
}

// The mark is cleared first, so that whoever receives the outcome can start the next sort or undo
// right away instead of being refused as busy.
void Arranger::end(const Outcome& outcome) {
  busy_ = false;
  settle(outcome);
}

bool Arranger::Targets::write(const WritePlan::Write& write) {
  if (write.target == QLatin1String(PlasmaSort::backupTarget)) {
    const QString path = backupPath();
    // An existing backup counts as success and is not overwritten, so a later sort cannot replace
    // the launchers saved by an earlier one.
    return QFileInfo::exists(path) || plist::writeFileAtomically(path, write.value.toMap());
  }
  // No value means the target is not one of Kestrelle's own settings; the write then counts as
  // failed instead of being skipped silently.
  if (const std::optional<bool> own = writeOwnSetting(write)) return *own;
  qCWarning(lcPlasmaSort).noquote() << "No such store:" << write.target;
  return false;
}

}  // namespace kestrelle::Plasma
