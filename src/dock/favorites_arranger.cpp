#include "dock/favorites_arranger.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringDecoder>

#include "dock/desktop_categories.h"
#include "dock/desktop_id.h"
#include "dock/dock_prefs.h"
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

// A desktop entry is a few kilobytes; anything this large is not one.
constexpr qint64 kMaxEntryBytes = 1 << 20;
constexpr char kListField[] = "favorite-apps";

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

struct Read {
  QList<Favorite> favorites;
  // Set when an entry's place holds something that is not a file: the sort is refused.
  std::optional<DockArranger::Outcome> refusal;
};

// The favourites with their desktop files and categories. One whose file is not found, is too
// large, cannot be opened or is not UTF-8 text keeps its place: GNOME Shell shows no such app
// from it either. A FIFO, a folder or a device where an entry should be is never waited on; with
// `refuseNonFiles` the sort is refused naming it, as Plank's sort does, and otherwise (an undo,
// which needs no category) it keeps its place too.
Read readFavorites(const QStringList& ids, const QStringList& dirs, bool refuseNonFiles) {
  Read out;
  for (const QString& id : ids) {
    Favorite f{.id = id, .path = DesktopId::resolve(id, dirs), .group = {}};
    if (f.path) {
      RegularFile::Problem problem = RegularFile::Problem::none;
      const std::optional<QByteArray> bytes =
          RegularFile::read(*f.path, kMaxEntryBytes, 0, &problem);
      if (refuseNonFiles &&
          (problem == RegularFile::Problem::fifo || problem == RegularFile::Problem::folder ||
           problem == RegularFile::Problem::special)) {
        out.refusal =
            failed(QCoreApplication::translate("Sort", "Couldn't read a favourite's desktop entry"),
                   QStringLiteral("%1 %2, so its category is unknown; nothing was changed.")
                       .arg(*f.path, RegularFile::describe(problem)));
        return out;
      }
      QStringDecoder utf8(QStringDecoder::Utf8);
      const QString text = bytes ? utf8(*bytes) : QString();
      if (!bytes || utf8.hasError()) {
        qCInfo(lcFavorites).noquote()
            << *f.path << "is not a readable desktop entry; it keeps its place";
        f.path.reset();
      } else {
        f.group = DesktopCategories::groupFor(DesktopCategories::categoriesIn(*bytes));
      }
    }
    out.favorites.append(std::move(f));
  }
  return out;
}

bool backUpOnce(const QStringList& ids) {
  const QString path = FavoritesArranger::backupPath();
  // An existing backup, whatever it holds, is the user's first state and stays.
  if (QFileInfo::exists(path)) return true;
  return plist::writeFileAtomically(
      path, QVariantMap{{QString::fromLatin1(kListField), QVariantList(ids.cbegin(), ids.cend())}});
}

}  // namespace

FavoritesArranger::FavoritesArranger(FavoritesSort::Store& store, Dirs applicationDirs)
    : store_(store), dirs_(std::move(applicationDirs)) {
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
  const std::optional<QStringList> ids = store_.favorites();
  if (!ids) return unreadable();
  const Read read = readFavorites(*ids, dirs_(), /*refuseNonFiles=*/true);
  if (read.refusal) return *read.refusal;

  PrefsDomain& prefs = Preferences::standard();
  const QSet<QString> linesBefore = LineSet::read();
  const FavoritesSort::SortPlan plan = FavoritesSort::planSort(
      read.favorites, linesBefore, prefs.dictionaryForKey(LineStyles::key).value_or(QVariantMap{}));
  // A second press: a new snapshot would hold the sorted state and lose the user's own order.
  if (plan.favorites == *ids && plan.lines == linesBefore) return {};

  if (!backUpOnce(*ids))
    return failed(
        QCoreApplication::translate("Sort", "Couldn't keep a backup of GNOME Shell's favourites"),
        QStringLiteral("%1 could not be written; nothing was changed.").arg(backupPath()));
  const QVariant earlierUndo = prefs.objectForKey(undoKey());
  if (!prefs.setObject(undoKey(), plan.snapshot))
    return failed(QCoreApplication::translate("Sort", "Couldn't store the undo for the sort"),
                  QCoreApplication::translate(
                      "Sort", "Kestrelle's settings could not be written; nothing was changed."));
  if (!store_.setFavorites(plan.favorites)) {
    if (earlierUndo.isValid()) {
      prefs.setObject(undoKey(), earlierUndo);
    } else {
      prefs.removeObject(undoKey());
    }
    return unwritten();
  }
  LineSet::write(plan.lines);
  return {.changed = true, .refusal = {}, .detail = {}, .spacersInPlace = {}};
}

DockArranger::Outcome FavoritesArranger::undo() {
  PrefsDomain& prefs = Preferences::standard();
  const QVariant snapshot = prefs.objectForKey(undoKey());
  if (!snapshot.isValid()) return {};
  const std::optional<QStringList> ids = store_.favorites();
  if (!ids) return unreadable();
  const Read read = readFavorites(*ids, dirs_(), /*refuseNonFiles=*/false);

  const QVariantMap stylesNow = prefs.dictionaryForKey(LineStyles::key).value_or(QVariantMap{});
  const std::optional<FavoritesSort::UndoPlan> plan =
      FavoritesSort::planUndo(snapshot, read.favorites, LineSet::read(), stylesNow);
  if (!plan) {
    qCWarning(lcFavorites) << "The undo snapshot of the favourites is damaged; nothing to undo";
    return {};
  }
  if (!store_.setFavorites(plan->favorites)) return unwritten();
  LineSet::write(plan->lines);
  // Only when they differ: an undo leaves no settings behind that were not there before.
  if (plan->styles != stylesNow) prefs.setObject(LineStyles::key, plan->styles);
  prefs.removeObject(undoKey());
  return {.changed = true, .refusal = {}, .detail = {}, .spacersInPlace = {}};
}

}  // namespace kestrelle
