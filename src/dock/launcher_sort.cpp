/*
 * Plans the sort and undo of a launcher-file dock as data; apart from parsing file bytes it only
 * works on the Snapshot it is given. Each launcher entry becomes a tile that CategorySort can
 * group, and the tile carries its file name along so that the result can be turned back into
 * names. placeInto then fits those names around the docklets. Both planners return the writes,
 * what puts them back, and what finishes them.
 */
#include "dock/launcher_sort.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QVariantMap>

#include "dock/dock_prefs.h"
#include "settings/line_settings.h"
#include "settings/paths.h"
#include "settings/string_order.h"

namespace kestrelle::LauncherSort {
namespace {

using WritePlan::Write;

constexpr char kGroup[] = "PlankDockItemPreferences";
constexpr char kSuffix[] = ".dockitem";
constexpr char kDockItemsField[] = "dockItems";

QVariantMap tileOf(const Entry& entry) {
  QString label = entry.name;
  // The length is cut without looking at the ending, so names must carry the suffix:
  // "firefox.dockitem" loses nine characters and becomes "firefox". sizeof counts the closing NUL,
  // hence the minus one.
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

Launchers launchersOf(const Snapshot& dock) {
  Launchers out;
  for (const Entry& e : dock.entries) {
    if (!e.launcher) continue;
    out.tiles.append(tileOf(e));
    out.movable.insert(e.name);
  }
  return out;
}

QString fileOf(const QVariant& tile) {
  return tile.toMap().value(QString::fromLatin1(fileField)).toString();
}

Write itemsOf(const QStringList& names) {
  return {.target = QString::fromLatin1(dockItemsTarget), .value = names};
}

Write linesOf(const QSet<QString>& keys) {
  return {.target = QString::fromLatin1(WritePlan::linesTarget), .value = sortedKeys(keys)};
}

Write setting(const char* key, const QVariant& value) {
  return {.target = WritePlan::settingTarget(QString::fromLatin1(key)), .value = value};
}

// The list and every listed file's bytes.
QVariantMap backupOf(const Snapshot& dock) {
  QVariantMap files;
  // Docklets are kept too, as are files the dock shows but does not list, since this walks entries
  // and not listed.
  for (const Entry& e : dock.entries) files.insert(e.name, e.bytes);
  return QVariantMap{
      {QStringLiteral("dock-items"), QVariantList(dock.listed.cbegin(), dock.listed.cend())},
      {QStringLiteral("launchers"), files}};
}

}  // namespace

std::optional<QString> launcherUri(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  // Decoding happens on the conversion to QString, so hasError() means something only after this
  // line.
  const QString text = utf8(bytes);
  if (utf8.hasError() || text.contains(QChar(0))) return std::nullopt;
  bool inGroup = false;
  std::optional<QString> uri;
  for (QStringView line : QStringView(text).split(u'\n')) {
    // Also drops the carriage return of a file with CRLF line ends.
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[')) {
      if (!line.endsWith(u']')) return std::nullopt;  // GLib refuses such a file
      inGroup = line.sliced(1, line.size() - 2) == QLatin1String(kGroup);
      continue;
    }
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) return std::nullopt;  // neither a group, a key nor a comment
    // Only the first '=' separates, so a value may contain more of them. The loop goes on after a
    // match: a later Launcher key replaces an earlier one, and a malformed line further down still
    // refuses the whole file.
    if (inGroup && line.first(eq).trimmed() == QLatin1String("Launcher"))
      uri = line.sliced(eq + 1).trimmed().toString();
  }
  if (uri && uri->isEmpty()) return std::nullopt;
  return uri;
}

// Walks the list once while next counts the names used from order. With list a, docklet, b, both
// letters movable and order b, a, the result is b, docklet, a. With order only b, the last place
// is dropped; with order b, a, c, the c lands at the end.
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

Planned planSort(const Snapshot& now) {
  const auto [tiles, movable] = launchersOf(now);
  // The empty set stands for managed spacers, which this dock's snapshot does not have.
  const CategorySort::SortPlan plan = CategorySort::planSort(
      tiles, sortedKeys(now.lines), now.styles, {}, now.categoryOf, /*lineAfterFinder=*/false);
  QStringList order;
  for (const QVariant& tile : plan.sortedApps) order.append(fileOf(tile));
  // Built from names but compared with listed below: when the dock shows a launcher its list
  // lacks, the two differ even if the order is already right.
  const QStringList after = placeInto(now.names, movable, order);
  // A second press: a new snapshot would hold the sorted state and lose the user's own order.
  if (after == now.listed && plan.lines == now.lines) return {};
  // With one group (or none) the order stays and the sort would only take away the lines between
  // the launchers, which reads as lost work.
  if (plan.groups <= 1) return {.kind = Planned::Kind::oneGroup};

  QVariantMap snapshot = plan.snapshot;
  snapshot.insert(kDockItemsField, QVariantList(now.listed.cbegin(), now.listed.cend()));
  // The backup has no way back because it is meant to stay. If the list write fails, the undo key
  // returns to its earlier value, or is removed if there was none. The lines come in then, which
  // is not taken back, so they wait for the list. putBack restores the list as its only step, so a
  // failure there leaves lines and snapshot matching the new list.
  return {.kind = Planned::Kind::writes,
          .plan = {.steps = {{{.target = QString::fromLatin1(backupTarget), .value = backupOf(now)},
                              std::nullopt},
                             {setting(undoKey, snapshot), setting(undoKey, now.undo)},
                             {itemsOf(after), itemsOf(now.listed)}},
                   .then = {linesOf(plan.lines)}},
          .putBack = {.steps = {{itemsOf(now.listed), std::nullopt}},
                      .then = {linesOf(now.lines), setting(undoKey, now.undo)}},
          .finish = {}};
}

Planned planUndo(const Snapshot& now) {
  const std::optional<CategorySort::UndoPlan> snapshot = CategorySort::planUndo(now.undo);
  if (!snapshot) return {};
  const auto [tiles, movable] = launchersOf(now);
  // Absent styles count as an empty map, both for the merge and for what putBack writes.
  const QVariantMap stylesBefore = now.styles.value_or(QVariantMap{});
  const CategorySort::UndoPlan plan =
      CategorySort::mergeUndo(*snapshot, tiles, now.lines, stylesBefore);
  // A launcher whose file went since the sort was removed by the user: it stays gone.
  QStringList order;
  for (const QVariant& tile : plan.apps) {
    const QString name = fileOf(tile);
    // The second test keeps a name from filling two places should the merged tiles repeat it.
    if (movable.contains(name) && !order.contains(name)) order.append(name);
  }
  const QStringList after = placeInto(now.names, movable, order);
  // The list is the only step, so no earlier write needs taking back. The snapshot is cleared in
  // finish and not in then, so an undo that has to be put back can be tried again; for the same
  // reason putBack leaves the undo key alone.
  return {.kind = Planned::Kind::writes,
          .plan = {.steps = {{itemsOf(after), std::nullopt}},
                   .then = {linesOf(plan.lines), setting(LineStyles::key, plan.styles)}},
          .putBack = {.steps = {{itemsOf(now.listed), std::nullopt}},
                      .then = {linesOf(now.lines), setting(LineStyles::key, stylesBefore)}},
          .finish = {.steps = {}, .then = {setting(undoKey, QVariant())}}};
}

}  // namespace kestrelle::LauncherSort
