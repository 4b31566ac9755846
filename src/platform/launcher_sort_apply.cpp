/*
 * Sorts Plank's launchers by category or puts their earlier order back, and tells the user how it
 * went. Both ways read the dock whole into a Snapshot, have it turned into a plan of writes, and
 * check that the running process is Plank before the first write. LauncherTargets then hands the
 * writes to the store, the backup file or Kestrelle's settings. A running Plank is restarted last;
 * if it has quit by itself or will not quit, the plan's put-back writes restore the list. Keep
 * this order: a refusal before the writes can then truthfully say that nothing was changed.
 */
#include "platform/launcher_sort_apply.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>
#include <QVariantMap>
#include <algorithm>

#include "dock/app_categories.h"
#include "dock/desktop_categories.h"
#include "dock/dock_prefs.h"
#include "platform/own_settings_write.h"
#include "settings/line_set.h"
#include "settings/line_settings.h"
#include "settings/plist.h"
#include "settings/prefs_store.h"
#include "settings/regular_file.h"

namespace kestrelle::LauncherSort {
namespace {

Q_LOGGING_CATEGORY(lcSort, "kestrelle.sort", QtInfoMsg)

constexpr char kSuffix[] = ".dockitem";
// A launcher file is a few lines; anything this large is not one.
constexpr qint64 kMaxFileBytes = 1 << 20;

// `changed` starts out false here; sort() and undo() set it afterwards, once they know whether
// Plank's list stayed in a new order.
Outcome failed(const QString& message, const QString& detail) {
  qCWarning(lcSort).noquote() << message << "-" << detail;
  return {.changed = false, .failure = message, .detail = detail};
}

// A folder the user made read-only counts as read-only even for a user whom the system lets write
// anyway (root): it says the launchers are not to be changed.
bool writable(const QFileInfo& folder) {
  constexpr auto anyWrite =
      QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
  // For root isWritable() can be true on a folder of mode 0555, but none of the three write bits
  // is set there, so the folder counts as read-only. Mode 0755 has the owner's bit and passes for
  // its owner.
  return folder.isWritable() && (folder.permissions() & anyWrite);
}

// The same launcher however its URI is spelled (file:/x, file:///x, escapes).
QString sameUri(const QString& uri) {
  const QUrl url(uri);
  return url.isLocalFile() ? QDir::cleanPath(url.toLocalFile()) : uri;
}

// Puts the entries in the order the dock shows them, docklets included; entries it does not show
// keep their order after the shown ones.
void followShownOrder(Snapshot& dock, const QStringList& shown) {
  // Maps each shown URI to its position. If two spellings of one launcher are shown, the later
  // position replaces the earlier one.
  QHash<QString, qsizetype> rank;
  for (qsizetype i = 0; i < shown.size(); ++i) rank.insert(sameUri(shown.at(i)), i);
  // An entry without a rank gets shown.size(), one past the last position. With entries a, x, b, y
  // and b, a shown, the ranks are 1, 2, 0, 2 and the result is b, a, x, y; the stable sort is what
  // keeps x before y.
  std::stable_sort(dock.entries.begin(), dock.entries.end(), [&](const Entry& a, const Entry& b) {
    return rank.value(sameUri(a.uri), shown.size()) < rank.value(sameUri(b.uri), shown.size());
  });
  // The names are rebuilt from the sorted entries, so that both lists keep the same order.
  dock.names.clear();
  for (const Entry& e : dock.entries) dock.names.append(e.name);
}

// The dock as the rules take it, or why it could not be read whole.
std::optional<Outcome> readDock(Store& store, Snapshot& dock) {
  const std::optional<QStringList> listed = store.dockItems();
  if (!listed) {
    return failed(
        QCoreApplication::translate("Sort", "Couldn't read Plank's list of launchers"),
        QCoreApplication::translate("Sort",
                                    "Its \"dock-items\" setting did not read; nothing was "
                                    "changed."));
  }
  // Kept exactly as the setting holds it, apart from `names`, which may be extended and reordered
  // below. sort() and undo() compare it with the setting afterwards to see whether the list
  // changed.
  dock.listed = *listed;
  const QString folder = store.launchersFolder();
  const QFileInfo folderInfo(folder);
  if (!folderInfo.isDir()) {
    return failed(
        QCoreApplication::translate("Sort", "Couldn't find Plank's launchers"),
        QCoreApplication::translate("Sort", "The folder %1 is missing; nothing was changed.")
            .arg(folder));
  }
  if (!writable(folderInfo)) {
    return failed(QCoreApplication::translate("Sort", "Plank's launchers are read-only"),
                  QCoreApplication::translate(
                      "Sort",
                      "The folder %1 is read-only, so its launchers are kept as they are; nothing "
                      "was changed.")
                      .arg(folder));
  }
  // Listed launchers come first in their own order; files in the folder that the setting does not
  // name follow, sorted by name.
  dock.names = *listed;
  QStringList unlisted =
      QDir(folder).entryList({QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name);
  for (const QString& name : unlisted) {
    if (!dock.names.contains(name)) dock.names.append(name);
  }
  // One launcher that can't be read ends the whole read, so a plan is never made from part of the
  // dock.
  for (const QString& name : dock.names) {
    const QString path = folder + '/' + name;
    // Starts as `missing` because a name with a slash skips the read below and must still end in
    // the refusal for a missing launcher. Such a name could otherwise lead out of the launchers
    // folder.
    RegularFile::Problem problem = RegularFile::Problem::missing;
    const std::optional<QByteArray> bytes =
        name.contains('/') ? std::nullopt : RegularFile::read(path, kMaxFileBytes, 0, &problem);
    if (problem == RegularFile::Problem::missing) {
      return failed(
          QCoreApplication::translate("Sort", "Plank's list names a launcher that is missing"),
          QStringLiteral("\"%1\" is in Plank's \"dock-items\" but %2 does not exist; nothing was "
                         "changed.")
              .arg(name, path));
    }
    if (!bytes) {
      return failed(QCoreApplication::translate("Sort", "Couldn't read a Plank launcher"),
                    QCoreApplication::translate("Sort", "%1 %2; nothing was changed.")
                        .arg(path, RegularFile::describe(problem)));
    }
    Entry entry{.name = name, .uri = {}, .bytes = *bytes, .launcher = false};
    const std::optional<QString> uri = launcherUri(entry.bytes);
    if (!uri) {
      return failed(QCoreApplication::translate("Sort", "A Plank launcher is damaged"),
                    QCoreApplication::translate(
                        "Sort",
                        "%1 is not a launcher file Kestrelle can read (no Launcher in its "
                        "[PlankDockItemPreferences]); nothing was changed.")
                        .arg(path));
    }
    entry.uri = *uri;
    // Only a file: URI marks a launcher; entries with another scheme, such as docklets, stay in
    // the snapshot with the flag off.
    entry.launcher = uri->startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
    dock.entries.push_back(std::move(entry));
  }
  // Done last, as it needs the URIs of all entries. When the store gives no shown order, the order
  // built above stays.
  if (const std::optional<QStringList> shown = store.shownOrder()) followShownOrder(dock, *shown);
  return std::nullopt;
}

// A launcher's category from its desktop entry. An entry that is missing or unreadable falls into
// "Other"; one that is a FIFO, a folder or a device is no entry at all, and is noted in *notAFile
// (the first such path and what it is).
QString categoryOf(const QVariantMap& tile,
                   std::optional<std::pair<QString, RegularFile::Problem>>* notAFile) {
  const std::optional<QString> path = DockPrefs::keyOf(tile);
  if (!path) return QString::fromLatin1(AppCategories::other);
  RegularFile::Problem problem = RegularFile::Problem::none;
  QString group = DesktopCategories::groupOfFile(*path, &problem);
  // Only the first such path is kept, so the message names one file even when several are at
  // fault. The category is still returned; it is for the caller to check *notAFile and drop the
  // plan.
  if (!*notAFile &&
      (problem == RegularFile::Problem::fifo || problem == RegularFile::Problem::folder ||
       problem == RegularFile::Problem::special))
    *notAFile = std::pair(*path, problem);
  return group;
}

// The dock after the list was written: restarted to show it, or put back when it quit or would
// not quit in the middle. Empty when it shows the new list (or was not running).
Outcome notPlank(const Process& process) {
  // The program is named by its executable, or by its first argument when that is empty; value(0)
  // gives an empty string if there are no arguments either.
  return failed(
      QCoreApplication::translate("Sort", "Plank's name on the bus belongs to another program"),
      QCoreApplication::translate(
          "Sort",
          "%1 (process %2) owns net.launchpad.plank but is not Plank, so Kestrelle "
          "would not end it to show a new order; nothing was changed.")
          .arg(process.executable.isEmpty() ? process.arguments.value(0) : process.executable)
          .arg(process.pid));
}

// Plank's list put back after it quit or would not quit in the middle, and then Kestrelle's
// settings with it. Each write is checked: a way back that failed is told as it is, and the
// settings are not put back for a list that stays new.
Outcome rolledBack(Store& store, const WritePlan::Plan& putBack, const QString& message,
                   const QString& detail) {
  // Both failures below keep the caller's message and replace only its detail, because that detail
  // says the launchers are as they were and nothing was changed.
  LauncherTargets targets(store);
  const PlanApplier::Applied back = PlanApplier::apply(putBack, targets);
  if (!back.held())
    return failed(message, QCoreApplication::translate(
                               "Sort",
                               "Kestrelle could not put Plank's \"dock-items\" back as it was, "
                               "so Plank shows the new order when it starts again; the lines "
                               "follow that order."));
  if (!back.failedThen.isEmpty())
    return failed(message, QCoreApplication::translate(
                               "Sort",
                               "Plank's launchers are as they were, but Kestrelle's settings "
                               "could not be written back, so the lines and Undo may not match "
                               "them."));
  return failed(message, detail);
}

Outcome restartWith(Store& store, const std::optional<Process>& process,
                    const WritePlan::Plan& putBack) {
  // Without a running Plank there is nothing to restart, and the empty outcome counts as success.
  if (!process) return {};
  // The list is put back only for Gone and WouldNotQuit. For NotStarted and Pending the new list
  // stays written although a failure is returned, so a caller can't take a failure to mean that
  // the order is unchanged.
  switch (store.restart(*process)) {
    case Store::Restart::Restarted:
      return {};
    case Store::Restart::NotStarted:
      return failed(
          QCoreApplication::translate("Sort", "Plank did not start again"),
          QCoreApplication::translate("Sort",
                                      "Its launchers are in their new order; start Plank to see "
                                      "them."));
    case Store::Restart::Pending:
      // It was asked to quit and will: putting the old list back would only show the old order
      // when it starts again. The store starts it as soon as it has quit.
      return failed(QCoreApplication::translate("Sort", "Plank is slow to take its new order"),
                    QCoreApplication::translate(
                        "Sort",
                        "Its launchers are sorted, and Plank was asked to quit to show "
                        "them; it has not quit yet and will be started again as soon as "
                        "it does."));
    case Store::Restart::Gone:
      return rolledBack(
          store, putBack,
          QCoreApplication::translate("Sort", "Plank quit while its launchers were being sorted"),
          QCoreApplication::translate("Sort", "Their order is as it was; nothing was changed."));
    case Store::Restart::WouldNotQuit:
      return rolledBack(
          store, putBack,
          QCoreApplication::translate("Sort", "Plank did not quit to take its new order"),
          QCoreApplication::translate("Sort",
                                      "It is stopped or does not take the request to quit, so it "
                                      "was left running as it was; its launchers are as they "
                                      "were and nothing was changed."));
  }
  return {};
}

// Kestrelle's settings did not take the lines that go with a list Plank now has.
Outcome linesUnstored(bool undo) {
  // The text fits only when the list itself was written and no restart failure is being reported;
  // callers set `changed` to true after it.
  return failed(QCoreApplication::translate("Sort", "Couldn't store the lines"),
                undo ? QCoreApplication::translate(
                           "Sort",
                           "Plank's launchers are back in their order from before the "
                           "sort, but Kestrelle's settings could not be written, so the "
                           "lines are not all back.")
                     : QCoreApplication::translate(
                           "Sort",
                           "Plank's launchers are sorted, but Kestrelle's settings "
                           "could not be written, so the lines between the groups are "
                           "missing."));
}

}  // namespace

bool LauncherTargets::write(const WritePlan::Write& write) {
  if (write.target == QLatin1String(dockItemsTarget))
    return store_.setDockItems(write.value.toStringList());
  if (write.target == QLatin1String(backupTarget)) {
    const QString path = backupPath();
    // An existing backup counts as written and is left alone, so a later sort can't replace it
    // with a list that is already sorted.
    return QFileInfo::exists(path) || plist::writeFileAtomically(path, write.value.toMap());
  }
  // An absent result means that the target is not one of Kestrelle's own settings, while false is
  // a failed write.
  if (const std::optional<bool> own = writeOwnSetting(write)) return *own;
  qCWarning(lcSort).noquote() << "No such store:" << write.target;
  return false;
}

Outcome sort(Store& store) {
  Snapshot dock;
  if (const std::optional<Outcome> failure = readDock(store, dock)) return *failure;
  PrefsDomain& prefs = Preferences::standard();
  dock.lines = LineSet::read();
  dock.styles = prefs.dictionaryForKey(LineStyles::key);
  dock.undo = prefs.objectForKey(undoKey);
  std::optional<std::pair<QString, RegularFile::Problem>> notAFile;
  // The callback notes a bad desktop entry in the local `notAFile`, which it holds by reference;
  // `dock` must therefore not be used for planning once this function has returned.
  dock.categoryOf = [&notAFile](const QVariantMap& tile) { return categoryOf(tile, &notAFile); };
  const Planned planned = planSort(dock);
  // Checked before the kind of plan, since a plan made with an unknown category can't be relied
  // on, not even when it says that there is nothing to do.
  if (notAFile)
    return failed(QCoreApplication::translate("Sort", "Couldn't read a launcher's desktop entry"),
                  QCoreApplication::translate(
                      "Sort", "%1 %2, so its category is unknown; nothing was changed.")
                      .arg(notAFile->first, RegularFile::describe(notAFile->second)));
  if (planned.kind == Planned::Kind::nothing) return {};
  if (planned.kind == Planned::Kind::oneGroup)
    return failed(
        QCoreApplication::translate("Sort", "All your launchers fall into one category"),
        QCoreApplication::translate("Sort",
                                    "Sorting them would keep their order and only remove the lines "
                                    "between them, so nothing was changed."));

  // Found before anything is written: the dock is restarted only when it was running.
  const std::optional<Process> process = store.running();
  if (process && !isPlank(*process)) return notPlank(*process);
  LauncherTargets targets(store);
  const PlanApplier::Applied applied = PlanApplier::apply(planned.plan, targets);
  // The step that failed decides what the user is told: first the backup, then any target other
  // than Plank's list, which means Kestrelle's settings, and last the list itself.
  if (!applied.held()) {
    const QString target = planned.plan.steps.at(applied.failedStep).write.target;
    if (target == QLatin1String(backupTarget))
      return failed(
          QCoreApplication::translate("Sort", "Couldn't keep a backup of Plank's launchers"),
          QCoreApplication::translate("Sort", "%1 could not be written; nothing was changed.")
              .arg(backupPath()));
    if (target != QLatin1String(dockItemsTarget))
      return failed(QCoreApplication::translate("Sort", "Couldn't store the undo for the sort"),
                    QCoreApplication::translate(
                        "Sort", "Kestrelle's settings could not be written; nothing was changed."));
    // The list was refused after the undo snapshot had been written. If taking that back failed
    // too, the user has to know that Undo may offer an order that never changed.
    if (!applied.failedBacks.isEmpty())
      return failed(QCoreApplication::translate("Sort", "Couldn't write Plank's list of launchers"),
                    QCoreApplication::translate(
                        "Sort",
                        "Its \"dock-items\" setting did not take the new order, so the "
                        "launchers are as they were; but Kestrelle's settings could not "
                        "be written back either, and Undo may now offer to put back an "
                        "order that was never changed."));
    return failed(QCoreApplication::translate("Sort", "Couldn't write Plank's list of launchers"),
                  QCoreApplication::translate(
                      "Sort",
                      "Its \"dock-items\" setting did not take the new order; nothing "
                      "was changed."));
  }
  Outcome outcome = restartWith(store, process, planned.putBack);
  // With [a, b] listed and [b, a] written, a Plank that did not start again leaves [b, a], so
  // `changed` is true beside the failure; after a rollback the setting reads [a, b] and it is
  // false. A setting that can't be read compares as different and counts as changed.
  outcome.changed = outcome.failure.isEmpty() || dock.listed != store.dockItems();
  // An outcome carries one message, so a restart failure takes precedence over lines that were not
  // stored.
  if (outcome.failure.isEmpty() && !applied.failedThen.isEmpty()) {
    outcome = linesUnstored(/*undo=*/false);
    outcome.changed = true;
  }
  return outcome;
}

Outcome undo(Store& store) {
  PrefsDomain& prefs = Preferences::standard();
  Snapshot dock;
  dock.undo = prefs.objectForKey(undoKey);
  // Asked before the dock is read, so that without a usable snapshot undo() does nothing and
  // reports no trouble with Plank's folder or list.
  if (!CategorySort::planUndo(dock.undo)) return {};
  if (const std::optional<Outcome> failure = readDock(store, dock)) return *failure;
  dock.lines = LineSet::read();
  dock.styles = prefs.dictionaryForKey(LineStyles::key);
  const Planned planned = planUndo(dock);

  // Found before the first write, as in sort(): the restart needs the process that was running
  // then, and a foreign owner of the bus name must end the undo while the list is still untouched.
  const std::optional<Process> process = store.running();
  if (process && !isPlank(*process)) return notPlank(*process);
  LauncherTargets targets(store);
  const PlanApplier::Applied applied = PlanApplier::apply(planned.plan, targets);
  if (!applied.held())
    return failed(
        QCoreApplication::translate("Sort", "Couldn't write Plank's list of launchers"),
        QCoreApplication::translate("Sort",
                                    "Its \"dock-items\" setting did not take the order before the "
                                    "sort; nothing was changed."));
  Outcome outcome = restartWith(store, process, planned.putBack);
  // The finishing writes are made only when the earlier order stays in Plank's list. After a
  // rollback the list reads as it did before the undo, so they are skipped and the undo can be
  // tried again.
  if (outcome.failure.isEmpty() || dock.listed != store.dockItems()) {
    const bool removed = PlanApplier::apply(planned.finish, targets).failedThen.isEmpty();
    // Settings can fail in two places, in the writes that follow the list and in the finishing
    // ones; either is reported, unless a restart failure already fills the message.
    if (outcome.failure.isEmpty() && !(applied.failedThen.isEmpty() && removed))
      outcome = linesUnstored(/*undo=*/true);
    outcome.changed = true;
  }
  return outcome;
}

}  // namespace kestrelle::LauncherSort
