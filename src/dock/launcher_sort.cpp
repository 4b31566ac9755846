#include "dock/launcher_sort.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringDecoder>
#include <QUrl>
#include <QVariantMap>
#include <algorithm>
#include <functional>
#include <vector>

#include "dock/app_categories.h"
#include "dock/category_sort.h"
#include "dock/desktop_categories.h"
#include "dock/dock_prefs.h"
#include "settings/line_set.h"
#include "settings/line_settings.h"
#include "settings/paths.h"
#include "settings/plist.h"
#include "settings/prefs_store.h"
#include "settings/regular_file.h"

namespace kestrelle::LauncherSort {
namespace {

Q_LOGGING_CATEGORY(lcSort, "kestrelle.sort", QtInfoMsg)

constexpr char kGroup[] = "PlankDockItemPreferences";
constexpr char kSuffix[] = ".dockitem";
// A launcher file is a few lines; anything this large is not one.
constexpr qint64 kMaxFileBytes = 1 << 20;
constexpr char kDockItemsField[] = "dockItems";

struct Dock {
  QStringList listed;  // the list as the dock keeps it
  QStringList names;   // the list, then launcher files it does not name, by name
  std::vector<Entry> entries;
  Outcome failure;  // set when the dock could not be read whole
};

Outcome failed(const QString& message, const QString& detail) {
  qCWarning(lcSort).noquote() << message << "-" << detail;
  return {.changed = false, .failure = message, .detail = detail};
}

// A folder the user made read-only counts as read-only even for a user whom the system lets write
// anyway (root): it says the launchers are not to be changed.
bool writable(const QFileInfo& folder) {
  constexpr auto anyWrite =
      QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
  return folder.isWritable() && (folder.permissions() & anyWrite);
}

// The same launcher however its URI is spelled (file:/x, file:///x, escapes).
QString sameUri(const QString& uri) {
  const QUrl url(uri);
  return url.isLocalFile() ? QDir::cleanPath(url.toLocalFile()) : uri;
}

// Puts the entries in the order the dock shows them, docklets included; entries it does not show
// keep their order after the shown ones.
void followShownOrder(Dock& dock, const QStringList& shown) {
  QHash<QString, qsizetype> rank;
  for (qsizetype i = 0; i < shown.size(); ++i) rank.insert(sameUri(shown.at(i)), i);
  std::stable_sort(dock.entries.begin(), dock.entries.end(), [&](const Entry& a, const Entry& b) {
    return rank.value(sameUri(a.uri), shown.size()) < rank.value(sameUri(b.uri), shown.size());
  });
  dock.names.clear();
  for (const Entry& e : dock.entries) dock.names.append(e.name);
}

Dock readDock(Store& store) {
  Dock dock;
  const std::optional<QStringList> listed = store.dockItems();
  if (!listed) {
    dock.failure =
        failed(QCoreApplication::translate("Sort", "Couldn't read Plank's list of launchers"),
               QCoreApplication::translate("Sort",
                                           "Its \"dock-items\" setting did not read; nothing was "
                                           "changed."));
    return dock;
  }
  dock.listed = *listed;
  const QString folder = store.launchersFolder();
  const QFileInfo folderInfo(folder);
  if (!folderInfo.isDir()) {
    dock.failure =
        failed(QCoreApplication::translate("Sort", "Couldn't find Plank's launchers"),
               QCoreApplication::translate("Sort", "The folder %1 is missing; nothing was changed.")
                   .arg(folder));
    return dock;
  }
  if (!writable(folderInfo)) {
    dock.failure =
        failed(QCoreApplication::translate("Sort", "Plank's launchers are read-only"),
               QCoreApplication::translate(
                   "Sort",
                   "The folder %1 is read-only, so its launchers are kept as they are; nothing "
                   "was changed.")
                   .arg(folder));
    return dock;
  }
  dock.names = *listed;
  QStringList unlisted =
      QDir(folder).entryList({QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name);
  for (const QString& name : unlisted) {
    if (!dock.names.contains(name)) dock.names.append(name);
  }
  for (const QString& name : dock.names) {
    const QString path = folder + '/' + name;
    RegularFile::Problem problem = RegularFile::Problem::missing;
    const std::optional<QByteArray> bytes =
        name.contains('/') ? std::nullopt : RegularFile::read(path, kMaxFileBytes, 0, &problem);
    if (problem == RegularFile::Problem::missing) {
      dock.failure = failed(
          QCoreApplication::translate("Sort", "Plank's list names a launcher that is missing"),
          QStringLiteral("\"%1\" is in Plank's \"dock-items\" but %2 does not exist; nothing was "
                         "changed.")
              .arg(name, path));
      return dock;
    }
    if (!bytes) {
      dock.failure = failed(QCoreApplication::translate("Sort", "Couldn't read a Plank launcher"),
                            QCoreApplication::translate("Sort", "%1 %2; nothing was changed.")
                                .arg(path, RegularFile::describe(problem)));
      return dock;
    }
    Entry entry{.name = name, .uri = {}, .bytes = *bytes, .launcher = false};
    const std::optional<QString> uri = launcherUri(entry.bytes);
    if (!uri) {
      dock.failure = failed(QCoreApplication::translate("Sort", "A Plank launcher is damaged"),
                            QCoreApplication::translate(
                                "Sort",
                                "%1 is not a launcher file Kestrelle can read (no Launcher in its "
                                "[PlankDockItemPreferences]); nothing was changed.")
                                .arg(path));
      return dock;
    }
    entry.uri = *uri;
    entry.launcher = uri->startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
    dock.entries.push_back(std::move(entry));
  }
  if (const std::optional<QStringList> shown = store.shownOrder()) followShownOrder(dock, *shown);
  return dock;
}

QVariantMap tileOf(const Entry& entry) {
  QString label = entry.name;
  label.chop(qsizetype(sizeof kSuffix) - 1);
  return QVariantMap{
      {QString::fromLatin1(DockPrefs::tileDataKey),
       QVariantMap{{QString::fromLatin1(DockPrefs::fileDataKey),
                    QVariantMap{{QString::fromLatin1(DockPrefs::urlStringKey), entry.uri}}},
                   {QString::fromLatin1(DockPrefs::fileLabelKey), label}}},
      {QString::fromLatin1(fileField), entry.name},
  };
}

// The launchers as the sort plans take them, and the names of the places in the list they fill.
struct Launchers {
  QVariantList tiles;
  QSet<QString> movable;
};

Launchers launchersOf(const Dock& dock) {
  Launchers out;
  for (const Entry& e : dock.entries) {
    if (!e.launcher) continue;
    out.tiles.append(tileOf(e));
    out.movable.insert(e.name);
  }
  return out;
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
  if (!*notAFile &&
      (problem == RegularFile::Problem::fifo || problem == RegularFile::Problem::folder ||
       problem == RegularFile::Problem::special))
    *notAFile = std::pair(*path, problem);
  return group;
}

QString fileOf(const QVariant& tile) {
  return tile.toMap().value(QString::fromLatin1(fileField)).toString();
}

// Written once: an existing backup, whatever it holds, is the user's first state and stays.
bool backUpOnce(const Dock& dock) {
  const QString path = backupPath();
  if (QFileInfo::exists(path)) return true;
  QVariantMap files;
  for (const Entry& e : dock.entries) files.insert(e.name, e.bytes);
  return plist::writeFileAtomically(
      path, QVariantMap{{QStringLiteral("dock-items"),
                         QVariantList(dock.listed.cbegin(), dock.listed.cend())},
                        {QStringLiteral("launchers"), files}});
}

// The dock after the list was written: restarted to show it, or put back when it quit or would
// not quit in the middle. Empty when it shows the new list (or was not running).
Outcome notPlank(const Process& process) {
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
// settings with it (`putBack`). Each write is checked: a way back that failed is told as it is,
// and the settings are not put back for a list that stays new.
Outcome rolledBack(Store& store, const Dock& before, const std::function<bool()>& putBack,
                   const QString& message, const QString& detail) {
  if (!store.setDockItems(before.listed))
    return failed(message, QCoreApplication::translate(
                               "Sort",
                               "Kestrelle could not put Plank's \"dock-items\" back as it was, "
                               "so Plank shows the new order when it starts again; the lines "
                               "follow that order."));
  if (!putBack())
    return failed(message, QCoreApplication::translate(
                               "Sort",
                               "Plank's launchers are as they were, but Kestrelle's settings "
                               "could not be written back, so the lines and Undo may not match "
                               "them."));
  return failed(message, detail);
}

Outcome restartWith(Store& store, const std::optional<Process>& process, const Dock& before,
                    const std::function<bool()>& putBack) {
  if (!process) return {};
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
          store, before, putBack,
          QCoreApplication::translate("Sort", "Plank quit while its launchers were being sorted"),
          QCoreApplication::translate("Sort", "Their order is as it was; nothing was changed."));
    case Store::Restart::WouldNotQuit:
      return rolledBack(
          store, before, putBack,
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

std::optional<QString> launcherUri(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8(bytes);
  if (utf8.hasError() || text.contains(QChar(0))) return std::nullopt;
  bool inGroup = false;
  std::optional<QString> uri;
  for (QStringView line : QStringView(text).split(u'\n')) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[')) {
      if (!line.endsWith(u']')) return std::nullopt;  // GLib refuses such a file
      inGroup = line.sliced(1, line.size() - 2) == QLatin1String(kGroup);
      continue;
    }
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) return std::nullopt;  // neither a group, a key nor a comment
    if (inGroup && line.first(eq).trimmed() == QLatin1String("Launcher"))
      uri = line.sliced(eq + 1).trimmed().toString();
  }
  if (uri && uri->isEmpty()) return std::nullopt;
  return uri;
}

QStringList placeInto(const QStringList& list, const QSet<QString>& movable,
                      const QStringList& order) {
  QStringList out;
  qsizetype next = 0;
  for (const QString& name : list) {
    if (!movable.contains(name)) {
      out.append(name);
    } else if (next < order.size()) {
      out.append(order.at(next++));
    }
  }
  for (; next < order.size(); ++next) out.append(order.at(next));
  return out;
}

bool isPlank(const Process& process) {
  QString file = QFileInfo(process.executable).fileName();
  // An upgrade replaced the program under a Plank that still runs.
  if (file.endsWith(QLatin1String(" (deleted)"))) file.chop(10);
  return file == QLatin1String("plank");
}

QString backupPath() {
  return Paths::applicationSupportDir() + '/' + QLatin1String(DockPrefs::backupFolder) + '/' +
         QLatin1String(backupFileName);
}

Outcome sort(Store& store) {
  const Dock dock = readDock(store);
  if (!dock.failure.failure.isEmpty()) return dock.failure;

  const auto [tiles, movable] = launchersOf(dock);
  PrefsDomain& prefs = Preferences::standard();
  const QSet<QString> linesBefore = LineSet::read();
  std::optional<std::pair<QString, RegularFile::Problem>> notAFile;
  const CategorySort::SortPlan plan = CategorySort::planSort(
      tiles, QStringList(linesBefore.cbegin(), linesBefore.cend()),
      prefs.dictionaryForKey(LineStyles::key), {},
      [&notAFile](const QVariantMap& tile) { return categoryOf(tile, &notAFile); },
      /*lineAfterFinder=*/false);
  if (notAFile)
    return failed(QCoreApplication::translate("Sort", "Couldn't read a launcher's desktop entry"),
                  QCoreApplication::translate(
                      "Sort", "%1 %2, so its category is unknown; nothing was changed.")
                      .arg(notAFile->first, RegularFile::describe(notAFile->second)));
  QStringList order;
  for (const QVariant& tile : plan.sortedApps) order.append(fileOf(tile));
  const QStringList after = placeInto(dock.names, movable, order);
  // A second press: a new snapshot would hold the sorted state and lose the user's own order.
  if (after == dock.listed && plan.lines == linesBefore) return {};
  // With one group (or none) the order stays and the sort would only take away the lines between
  // the launchers, which reads as lost work: refused, saying why, before anything is written.
  if (plan.groups <= 1)
    return failed(
        QCoreApplication::translate("Sort", "All your launchers fall into one category"),
        QCoreApplication::translate("Sort",
                                    "Sorting them would keep their order and only remove the lines "
                                    "between them, so nothing was changed."));

  // Found before anything is written: the dock is restarted only when it was running.
  const std::optional<Process> process = store.running();
  if (process && !isPlank(*process)) return notPlank(*process);
  if (!backUpOnce(dock))
    return failed(
        QCoreApplication::translate("Sort", "Couldn't keep a backup of Plank's launchers"),
        QCoreApplication::translate("Sort", "%1 could not be written; nothing was changed.")
            .arg(backupPath()));
  const QVariant earlierUndo = prefs.objectForKey(undoKey);
  QVariantMap snapshot = plan.snapshot;
  snapshot.insert(kDockItemsField, QVariantList(dock.listed.cbegin(), dock.listed.cend()));
  auto putBackUndo = [&] {
    return earlierUndo.isValid() ? prefs.setObject(undoKey, earlierUndo)
                                 : prefs.removeObject(undoKey);
  };
  if (!prefs.setObject(undoKey, snapshot))
    return failed(QCoreApplication::translate("Sort", "Couldn't store the undo for the sort"),
                  QCoreApplication::translate(
                      "Sort", "Kestrelle's settings could not be written; nothing was changed."));
  if (!store.setDockItems(after)) {
    if (!putBackUndo())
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
  const bool linesStored = LineSet::write(plan.lines);
  Outcome outcome = restartWith(store, process, dock, [&] {
    // Both are tried, whatever the first gives.
    const bool lines = LineSet::write(linesBefore);
    return putBackUndo() && lines;
  });
  outcome.changed = outcome.failure.isEmpty() || dock.listed != store.dockItems();
  if (outcome.failure.isEmpty() && !linesStored) {
    outcome = linesUnstored(/*undo=*/false);
    outcome.changed = true;
  }
  return outcome;
}

Outcome undo(Store& store) {
  PrefsDomain& prefs = Preferences::standard();
  const std::optional<CategorySort::UndoPlan> snapshot =
      CategorySort::planUndo(prefs.objectForKey(undoKey));
  if (!snapshot) return {};
  const Dock dock = readDock(store);
  if (!dock.failure.failure.isEmpty()) return dock.failure;

  const auto [tiles, movable] = launchersOf(dock);
  const QSet<QString> linesBefore = LineSet::read();
  const QVariantMap stylesBefore = prefs.dictionaryForKey(LineStyles::key).value_or(QVariantMap{});
  const CategorySort::UndoPlan plan =
      CategorySort::mergeUndo(*snapshot, tiles, linesBefore, stylesBefore);
  // A launcher whose file went since the sort was removed by the user: it stays gone.
  QStringList order;
  for (const QVariant& tile : plan.apps) {
    const QString name = fileOf(tile);
    if (movable.contains(name) && !order.contains(name)) order.append(name);
  }
  const QStringList after = placeInto(dock.names, movable, order);

  const std::optional<Process> process = store.running();
  if (process && !isPlank(*process)) return notPlank(*process);
  if (!store.setDockItems(after))
    return failed(
        QCoreApplication::translate("Sort", "Couldn't write Plank's list of launchers"),
        QCoreApplication::translate("Sort",
                                    "Its \"dock-items\" setting did not take the order before the "
                                    "sort; nothing was changed."));
  const bool linesStored = LineSet::write(plan.lines);
  const bool stylesStored = prefs.setObject(LineStyles::key, plan.styles);
  Outcome outcome = restartWith(store, process, dock, [&] {
    const bool lines = LineSet::write(linesBefore);
    return prefs.setObject(LineStyles::key, stylesBefore) && lines;
  });
  if (outcome.failure.isEmpty() || dock.listed != store.dockItems()) {
    const bool removed = prefs.removeObject(undoKey);
    if (outcome.failure.isEmpty() && !(linesStored && stylesStored && removed))
      outcome = linesUnstored(/*undo=*/true);
    outcome.changed = true;
  }
  return outcome;
}

}  // namespace kestrelle::LauncherSort
