// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Sorting GNOME Shell's favourites by category and undoing it: desktop ids to files, the plans as
// tables, and the arranger with desktop files on disk, Kestrelle's settings in their real files
// and a stand-in for the "favorite-apps" setting.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "dock/desktop_id.h"
#include "dock/favorites_sort.h"
#include "fifo.h"
#include "platform/favorites_arranger.h"
#include "settings/line_settings.h"
#include "settings/plist.h"
#include "settings/prefs_store.h"
#include "temp_env.h"

using namespace kestrelle;
using FavoritesSort::Favorite;

namespace {

// Order and duplicates are lost, so comparisons made through this test membership only.
QSet<QString> set(const QStringList& l) {
  return QSet<QString>(l.cbegin(), l.cend());
}

}  // namespace

TEST(DesktopId, DataFoldersFollowTheXdgRules) {
  // The first argument, when absolute, replaces the default under the home folder. In the second,
  // the trailing slash of /b/ is dropped, the empty and relative entries are skipped, and the
  // repeated /a counts once, at its first place.
  EXPECT_EQ(DesktopId::applicationDirs("/d/home", "/a:/b/:relative::/a", "/h"),
            (QStringList{"/d/home/applications", "/a/applications", "/b/applications"}));
  // With both variables empty, the defaults apply: the folder under the given home, then the two
  // system ones.
  EXPECT_EQ(DesktopId::applicationDirs("", "", "/h"),
            (QStringList{"/h/.local/share/applications", "/usr/local/share/applications",
                         "/usr/share/applications"}));
  // A relative data home is treated as if it were not set.
  EXPECT_EQ(DesktopId::applicationDirs("rel", "", "/h").first(), "/h/.local/share/applications");

  // The environment's, as Qt reads it for the host's scan of every entry, say the same.
  TempEnv env;
  const QByteArray dirs = QFile::encodeName(env.root() + "/a/:relative:" + env.root() + "/b");
  // Both the flag and the value are needed to restore the variable: one that was unset has to be
  // unset again, not left empty, or later tests in this process would see a different environment.
  const bool had = qEnvironmentVariableIsSet("XDG_DATA_DIRS");
  const QByteArray saved = qgetenv("XDG_DATA_DIRS");
  qputenv("XDG_DATA_DIRS", dirs);
  // An EXPECT, so that a failure still reaches the code below that restores the variable; an
  // ASSERT would return from the test here.
  EXPECT_EQ(DesktopId::applicationDirs(),
            DesktopId::applicationDirs(qEnvironmentVariable("XDG_DATA_HOME"), dirs, "/h"));
  if (had) {
    qputenv("XDG_DATA_DIRS", saved);
  } else {
    qunsetenv("XDG_DATA_DIRS");
  }
}

TEST(DesktopId, ResolvesTheFirstFolderAndDashesAsSubfolders) {
  QTemporaryDir root;
  const QString first = root.path() + "/first", second = root.path() + "/second";
  // Creates the parent folders as well, and returns whether the file could be opened for writing.
  auto touch = [](const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
  };
  ASSERT_TRUE(touch(second + "/org.gnome.Nautilus.desktop"));
  ASSERT_TRUE(touch(first + "/org.gnome.Nautilus.desktop"));
  ASSERT_TRUE(touch(second + "/kde/konsole.desktop"));
  ASSERT_TRUE(touch(second + "/a-b/c-d.desktop"));
  ASSERT_TRUE(touch(second + "/x-y.desktop/z.desktop"));  // a folder, not the entry x-y.desktop
  // This file exists one level above both search folders, so the id "../outside.desktop" has to be
  // turned down for its form; a plain join of folder and id would find it.
  ASSERT_TRUE(touch(root.path() + "/outside.desktop"));
  const QStringList dirs{first, second};

  struct Case {
    const char* id;
    std::optional<QString> path;
  };
  // The Nautilus entry is in both folders and the first one wins. "kde-konsole.desktop" has no
  // file of that name, so its dash is read as a folder boundary. In "a-b-c-d.desktop" only the
  // middle dash is one, since the folder a-b and the file c-d.desktop have dashes of their own.
  const std::vector<Case> cases{
      {"org.gnome.Nautilus.desktop", first + "/org.gnome.Nautilus.desktop"},
      {"kde-konsole.desktop", second + "/kde/konsole.desktop"},
      {"a-b-c-d.desktop", second + "/a-b/c-d.desktop"},
      {"x-y.desktop", second + "/x-y.desktop"},  // found, and named when it cannot be read
      {"missing.desktop", std::nullopt},
      {"org.gnome.Nautilus", std::nullopt},
      {"../outside.desktop", std::nullopt},
      {".desktop", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(DesktopId::resolve(c.id, dirs), c.path) << c.id;

  // Thirty dashes: only folders that exist are followed.
  const QString many = QString("x-").repeated(30) + "y.desktop";
  EXPECT_EQ(DesktopId::resolve(many, dirs), std::nullopt);
}

namespace {

// The path has to be built just as key() builds it, because lines and styles are keyed by a
// favourite's path and the plans match the two as strings.
Favorite app(const char* id, const char* group) {
  return {.id = id, .path = QStringLiteral("/apps/%1").arg(QLatin1String(id)), .group = group};
}
// A missing path stands for an id that led to no readable entry. A sort leaves such a favourite at
// its index and moves the others around it.
Favorite stays(const char* id) {
  return {.id = id, .path = std::nullopt, .group = {}};
}
QString key(const char* id) {
  return QStringLiteral("/apps/%1").arg(QLatin1String(id));
}
QStringList ids(const QList<Favorite>& favorites) {
  QStringList out;
  for (const Favorite& f : favorites) out.append(f.id);
  return out;
}

}  // namespace

TEST(FavoritesPlan, SortGroupsByCategoryAroundFavouritesThatKeepTheirPlaces) {
  struct Case {
    const char* what;
    QList<Favorite> favorites;
    QSet<QString> lines;
    QStringList sorted;
    QSet<QString> linesAfter;
  };
  // In the first case the groups come out as Web, Communication, Media, Developer. The last item
  // of each group but the final one gets a line: chrome, mail and game. The old line on term is
  // dropped, since term now ends the list. In the second case gone is fixed at index 1, so web and
  // term fill indexes 0 and 2. Lines whose key belongs to none of the sorted favourites are
  // carried over.
  const std::vector<Case> cases{
      {"groups in the fixed order, the user's order inside each, a line between groups",
       {app("term", "Developer"), app("web", "Web"), app("mail", "Communication"),
        app("game", "Media"), app("chrome", "Web")},
       {key("term")},
       {"web", "chrome", "mail", "game", "term"},
       {key("chrome"), key("mail"), key("game")}},
      {"an unresolved favourite keeps its place and its line; the others fill the rest",
       {app("term", "Developer"), stays("gone"), app("web", "Web")},
       {"/elsewhere/gone"},
       {"web", "gone", "term"},
       {key("web"), "/elsewhere/gone"}},
      {"one group: no line at all", {app("a", "Web"), app("b", "Web")}, {}, {"a", "b"}, {}},
      {"empty", {}, {"/kept"}, {}, {"/kept"}},
  };
  for (const Case& c : cases) {
    const FavoritesSort::SortPlan plan = FavoritesSort::planSort(c.favorites, c.lines, {});
    EXPECT_EQ(plan.favorites, c.sorted) << c.what;
    EXPECT_EQ(plan.lines, c.linesAfter) << c.what;
  }
}

TEST(FavoritesPlan, UndoIsExactAndKeepsWhatTheUserAddedSince) {
  const QList<Favorite> before{app("term", "Developer"), stays("gone"), app("web", "Web"),
                               app("mail", "Communication"), app("game", "Media")};
  const QSet<QString> linesBefore{key("term")};
  const QVariantMap styles{{key("term"), QVariantMap{{"color", "#ff0000"}}}};
  // The snapshot comes from a real sort instead of being written by hand, so the cases below undo
  // just what planSort records.
  const FavoritesSort::SortPlan sorted = FavoritesSort::planSort(before, linesBefore, styles);
  // An ASSERT, because the cases below are built on this order, one of them by index.
  ASSERT_EQ(sorted.favorites, (QStringList{"web", "gone", "mail", "game", "term"}));
  // Rebuilds full favourites from ids by looking them up in the old list plus any extra ones. An
  // id found in neither is left out without a failure, so a new app has to be passed in extra.
  auto now = [&](QStringList order, QList<Favorite> extra = {}) {
    QList<Favorite> out;
    for (const QString& id : order) {
      for (const Favorite& f : before + extra)
        if (f.id == id) out.append(f);
    }
    return out;
  };

  struct Case {
    const char* what;
    QList<Favorite> now;
    QSet<QString> linesNow;
    QStringList restored;
    QSet<QString> linesRestored;
  };
  // In the third case gone stays at index 2 and the other slots take the old order: term, web,
  // mail, game. Notes goes in after web, which it follows now, giving term, web, gone, notes,
  // mail, game. When a favourite was removed, gone stays at index 1 and term, web and game fill
  // indexes 0, 2 and 3.
  const std::vector<Case> cases{
      {"untouched since: the list before, exactly", now(sorted.favorites), sorted.lines,
       ids(before), linesBefore},
      {"untouched, but an app was uninstalled: still exact",
       [&] {
         QList<Favorite> l = now(sorted.favorites);
         // Only the path and group are lost; the ids still equal the sorted list, so the old order
         // comes back exactly. Treated as a favourite that keeps its place, mail would stay at
         // index 2, but before the sort it was at index 3.
         l[2] = stays("mail");
         return l;
       }(),
       sorted.lines, ids(before), linesBefore},
      {"an app pinned after web and a line of the user's: both kept",
       now({"web", "notes", "gone", "mail", "game", "term"}, {app("notes", "Productivity")}),
       sorted.lines + QSet<QString>{key("notes")},
       {"term", "web", "gone", "notes", "mail", "game"},  // "gone" keeps its place now
       {key("term"), key("notes")}},
      {"a favourite removed since stays removed",
       now({"web", "gone", "game", "term"}),
       sorted.lines,
       {"term", "gone", "web", "game"},
       linesBefore},
  };
  for (const Case& c : cases) {
    // The current styles are passed as empty, so the style found on term below can only have come
    // from the snapshot.
    const std::optional<FavoritesSort::UndoPlan> plan =
        FavoritesSort::planUndo(sorted.snapshot, c.now, c.linesNow, {});
    ASSERT_TRUE(plan) << c.what;
    EXPECT_EQ(plan->favorites, c.restored) << c.what;
    EXPECT_EQ(plan->lines, c.linesRestored) << c.what;
    EXPECT_EQ(plan->styles.value(key("term")), styles.value(key("term"))) << c.what;
  }

  // Four kinds of damage: no value, a value that is not a map, a map without "favorites", and one
  // where it is a string. Each must give no plan at all, since an empty plan would look like a
  // request to clear the favourites.
  for (const QVariant& damaged :
       {QVariant(), QVariant("x"), QVariant(QVariantMap{{"apps", QVariantList{}}}),
        QVariant(QVariantMap{{"apps", QVariantList{}}, {"favorites", "web"}})})
    EXPECT_FALSE(FavoritesSort::planUndo(damaged, now(sorted.favorites), {}, {}));
}

namespace {

class FakeStore : public FavoritesSort::Store {
 public:
  std::optional<QStringList> favorites() override {
    if (!readable) return std::nullopt;
    return list;
  }
  Write setFavorites(const QStringList& ids, std::function<void(bool)> settled) override {
    ++writes;
    if (slow) {
      sent = ids;
      answer = std::move(settled);
      return Write::Underway;
    }
    if (!writable) return Write::Refused;
    list = ids;
    return Write::Stored;
  }
  // The store's answer to a write under way, as dconf gives it once it runs again.
  void settle(bool stored) {
    if (stored) list = sent;
    std::exchange(answer, {})(stored);
  }
  QStringList list;
  // Writes are sent and answered later, by settle().
  bool slow = false;
  QStringList sent;
  std::function<void(bool)> answer;
  bool readable = true;
  bool writable = true;
  int writes = 0;
};

// Desktop entries in a user's and a system folder, six favourites (one not installed), a line
// and a setting of Kestrelle's that the sort must leave alone.
struct Rig {
  Rig() {
    local_ = env_.root() + "/local/applications";
    system_ = env_.root() + "/system/applications";
    entry(system_, "org.gnome.Terminal.desktop", "GNOME;GTK;System;TerminalEmulator;");
    entry(system_, "firefox-esr.desktop", "Network;WebBrowser;");
    entry(system_, "org.gnome.Evolution.desktop", "GNOME;GTK;Office;Email;");
    entry(system_, "kde/chromium.desktop", "Network;WebBrowser;");  // id kde-chromium.desktop
    entry(system_, "org.gnome.Chess.desktop", "GNOME;GTK;Game;BoardGame;");
    store_.list = {"org.gnome.Terminal.desktop", "firefox-esr.desktop",
                   "not-installed.desktop",      "org.gnome.Evolution.desktop",
                   "kde-chromium.desktop",       "org.gnome.Chess.desktop"};
    // Has to come after the entries are written, because path() looks them up on disk. One line
    // belongs to no favourite and must survive both sort and undo; the other is on the terminal,
    // whose line the sort replaces.
    setLines({"/elsewhere/line", path("org.gnome.Terminal.desktop")});
    Preferences::standard().setObject("unrelated", "kept");
  }

  void entry(const QString& dir, const QString& rel, const QByteArray& categories) {
    env_.writeRawFile(
        dir + '/' + rel,
        "[Desktop Entry]\nType=Application\nName=x\nExec=x\nCategories=" + categories + "\n");
  }
  QString path(const QString& id) const {
    // The local folder is searched first, so a user's copy hides the system entry. An id that does
    // not resolve gives "?", which matches no real key.
    return DesktopId::resolve(id, {local_, system_}).value_or("?");
  }
  void setLines(const QStringList& keys) { Preferences::standard().setObject(kDefaultsKey, keys); }
  QSet<QString> lines() const {
    return set(Preferences::standard().stringArrayForKey(kDefaultsKey).value_or(QStringList{}));
  }
  // Kestrelle's whole settings file, as a process reading it next would find it.
  QVariant settings() {
    Preferences::standard().synchronize();
    return plist::readFile(env_.prefsFile(Preferences::standard().name())).value_or(QVariant());
  }
  QByteArray backup() const {
    QFile f(FavoritesArranger::backupPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  TempEnv env_;
  QString local_, system_;
  FakeStore store_;
  // Declared last because it is built with store_. The folders are still empty at that point and
  // are filled in by the constructor's body; the callback reads them when it is called. It
  // captures this, so a Rig must not be copied or moved.
  FavoritesArranger arranger_{store_, [this] { return QStringList{local_, system_}; }};
};

// The set-up lives in a separate struct so that a table test can also build a fresh Rig for each
// case inside one test.
class FavoritesArrangerTest : public ::testing::Test, public Rig {};

}  // namespace

TEST_F(FavoritesArrangerTest, SortGroupsTheFavouritesAndUndoPutsBackExactlyWhatWasThere) {
  const QStringList before = store_.list;
  const QVariant settingsBefore = settings();

  const DockArranger::Outcome sorted = arranger_.sort(48);
  EXPECT_TRUE(sorted.changed);
  EXPECT_TRUE(sorted.refusal.isEmpty()) << sorted.refusal.toStdString();
  // Web, Communication, Media, Developer; the id without a file keeps its place.
  EXPECT_EQ(store_.list, (QStringList{"firefox-esr.desktop", "kde-chromium.desktop",
                                      "not-installed.desktop", "org.gnome.Evolution.desktop",
                                      "org.gnome.Chess.desktop", "org.gnome.Terminal.desktop"}));
  // The last favourite of each group but the final one carries a line. The terminal's earlier line
  // is gone because it now ends the list.
  EXPECT_EQ(lines(), set({path("kde-chromium.desktop"), path("org.gnome.Evolution.desktop"),
                          path("org.gnome.Chess.desktop"), "/elsewhere/line"}));
  EXPECT_TRUE(Preferences::standard().objectForKey(FavoritesSort::undoKey).isValid());
  EXPECT_FALSE(Preferences::standard().objectForKey("plankSortUndo").isValid());
  const QVariantMap kept =
      plist::readFile(FavoritesArranger::backupPath()).value_or(QVariant()).toMap();
  EXPECT_EQ(kept.value("favorite-apps").toStringList(), before);

  // A second press finds nothing to do and keeps the way back to the user's own order.
  const int writes = store_.writes;
  // If this press stored a new snapshot, the undo below would lead back to the sorted order
  // instead of the user's.
  EXPECT_FALSE(arranger_.sort(48).changed);
  EXPECT_EQ(store_.writes, writes);

  const DockArranger::Outcome undone = arranger_.undo();
  EXPECT_TRUE(undone.changed);
  EXPECT_EQ(store_.list, before);
  // The whole settings file is compared, so the stored undo has to be gone as well. That is why
  // the next undo finds nothing to do.
  EXPECT_EQ(settings(), settingsBefore) << "lines, styles and everything else as before the sort";
  EXPECT_FALSE(arranger_.undo().changed) << "one undo";

  // A later sort from another order leaves the first backup as it was.
  const QByteArray first = backup();
  // Moves the terminal from index 0 to index 4. This order differs from the first one, so a backup
  // written anew would have different bytes.
  store_.list.move(0, 4);
  EXPECT_TRUE(arranger_.sort(48).changed);
  EXPECT_EQ(backup(), first);
}

TEST_F(FavoritesArrangerTest, ALocalEntryOverridesTheSystemOneAndItsCategoriesDecide) {
  // The user's own copy of the terminal's entry calls it a browser: it sorts with the browsers,
  // and its line is keyed by the copy's path.
  entry(local_, "org.gnome.Terminal.desktop", "Network;WebBrowser;");
  store_.list = {"org.gnome.Chess.desktop", "org.gnome.Terminal.desktop"};
  // The terminal now ends the Web group with Chess after it, so it gets the line. With the system
  // entry's categories it would have sorted behind Chess.
  ASSERT_TRUE(arranger_.sort(48).changed);
  EXPECT_EQ(store_.list.first(), "org.gnome.Terminal.desktop");
  EXPECT_TRUE(lines().contains(local_ + "/org.gnome.Terminal.desktop"));
}

// Every fault leaves the list, the lines, the undo and the backup as they were, and says why.
TEST_F(FavoritesArrangerTest, FaultsKeepEverythingAsItWasAndSayWhy) {
  struct Case {
    const char* what;
    std::function<void(Rig&)> arrange;
    const char* says;  // in the refusal and its detail together
  };
  const std::vector<Case> cases{
      {"no GNOME Shell settings", [](Rig& t) { t.store_.readable = false; }, "favorite-apps"},
      {"the setting refuses the write", [](Rig& t) { t.store_.writable = false; }, "did not take"},
      {"a FIFO in an entry's place",
       [](Rig& t) {
         // The regular file has to go first, since a FIFO cannot be created under a name that is
         // taken.
         QFile::remove(t.path("org.gnome.Evolution.desktop"));
         // Inside a lambda, ASSERT leaves only the lambda; the test itself goes on to the sort.
         ASSERT_TRUE(makeFifo(t.system_ + "/org.gnome.Evolution.desktop"));
       },
       "org.gnome.Evolution.desktop is a FIFO"},
      {"a folder in an entry's place",
       [](Rig& t) {
         QFile::remove(t.path("firefox-esr.desktop"));
         QDir().mkpath(t.system_ + "/firefox-esr.desktop");
       },
       "firefox-esr.desktop is a folder"},
      {"a backup that cannot be written",
       [](Rig& t) {
         // A plain file now stands where the backup's folder should be, so the folder cannot be
         // created.
         t.env_.writeRawFile(QFileInfo(FavoritesArranger::backupPath()).absolutePath(), "a file");
       },
       "backup"},
  };
  for (const Case& c : cases) {
    Rig t;
    c.arrange(t);
    const QStringList before = t.store_.list;
    const QVariant settingsBefore = t.settings();
    DockArranger::Outcome outcome;
    const QString fifo = t.system_ + "/org.gnome.Evolution.desktop";
    // Opening a FIFO for reading normally waits until something opens it for writing, so a sort
    // that opened the entry without checking could hang the whole run. The same guard wraps the
    // other cases, where the path is an ordinary file.
    ASSERT_TRUE(returnsWithoutBlocking(fifo, [&] { outcome = t.arranger_.sort(48); })) << c.what;
    EXPECT_FALSE(outcome.changed) << c.what;
    EXPECT_TRUE((outcome.refusal + ' ' + outcome.detail).contains(c.says))
        << c.what << ": " << (outcome.refusal + ' ' + outcome.detail).toStdString();
    EXPECT_EQ(t.store_.list, before) << c.what;
    // When the store refuses the write, the fake keeps its list anyway. In that case it is this
    // comparison that shows that neither lines nor undo were left behind.
    EXPECT_EQ(t.settings(), settingsBefore) << c.what;
  }
}

// Undo needs no category: an entry that became a FIFO since the sort neither blocks it nor stops
// it from putting back the list as it was.
TEST_F(FavoritesArrangerTest, AFifoSinceTheSortDoesNotStopTheUndo) {
  const QStringList before = store_.list;
  ASSERT_TRUE(arranger_.sort(48).changed);
  // Resolved while the entry still exists, so the path can be used to replace the file with a FIFO
  // of the same name.
  const QString fifo = path("org.gnome.Chess.desktop");
  QFile::remove(fifo);
  ASSERT_TRUE(makeFifo(fifo));
  DockArranger::Outcome undone;
  ASSERT_TRUE(returnsWithoutBlocking(fifo, [&] { undone = arranger_.undo(); }));
  EXPECT_TRUE(undone.changed) << undone.refusal.toStdString();
  EXPECT_EQ(store_.list, before);
}

TEST_F(FavoritesArrangerTest, EntriesThatAreNotTextKeepTheirPlaces) {
  // The bytes FF FE are not valid UTF-8, so the categories below them do not count. Unlike a FIFO
  // or a folder, such an entry does not stop the sort; it is treated like an id without a file.
  env_.writeRawFile(path("org.gnome.Evolution.desktop"),
                    "[Desktop Entry]\nName=\xff\xfe\nCategories=Network;WebBrowser;\n");
  store_.list = {"org.gnome.Chess.desktop", "org.gnome.Evolution.desktop", "firefox-esr.desktop"};
  ASSERT_TRUE(arranger_.sort(48).changed);
  // Evolution stays at index 1 while the other two change places around it. Had its browser
  // category been read, it would have come first, ahead of Firefox, in the user's order within the
  // group.
  EXPECT_EQ(store_.list, (QStringList{"firefox-esr.desktop", "org.gnome.Evolution.desktop",
                                      "org.gnome.Chess.desktop"}));
}

// A store that answers late (dconf stopped): nothing but the snapshot is written until the
// answer comes, and then the lines follow a list that was stored, however late, and Undo is exact;
// a list that was refused leaves everything as it was. A sort or undo meanwhile is refused.
TEST_F(FavoritesArrangerTest, ALateAnswerDecidesWhatTheSortDidAndUndoFollowsIt) {
  for (const bool stored : {true, false}) {
    SCOPED_TRACE(stored ? "stored late" : "refused late");
    Rig t;
    const QStringList before = t.store_.list;
    const QSet<QString> linesBefore = t.lines();
    const QVariant settingsBefore = t.settings();
    std::vector<DockArranger::Outcome> settled;
    t.arranger_.whenSettled([&](const DockArranger::Outcome& o) { settled.push_back(o); });
    t.store_.slow = true;

    const DockArranger::Outcome sent = t.arranger_.sort(48);
    EXPECT_TRUE(sent.pending);
    EXPECT_FALSE(sent.changed);
    EXPECT_FALSE(sent.refusal.isEmpty()) << "a text for an answer that is slow";
    EXPECT_TRUE(Preferences::standard().objectForKey(FavoritesSort::undoKey).isValid())
        << "the way back is stored before the list is sent";
    EXPECT_EQ(t.lines(), linesBefore);
    const int writes = t.store_.writes;
    EXPECT_FALSE(t.arranger_.sort(48).refusal.isEmpty());
    EXPECT_FALSE(t.arranger_.undo().refusal.isEmpty());
    EXPECT_EQ(t.store_.writes, writes) << "nothing more is sent while one waits";
    EXPECT_TRUE(settled.empty());

    t.store_.settle(stored);
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0].changed, stored);
    EXPECT_EQ(settled[0].refusal.isEmpty(), stored) << settled[0].refusal.toStdString();
    if (!stored) {
      EXPECT_EQ(t.store_.list, before);
      EXPECT_EQ(t.settings(), settingsBefore);
      continue;
    }
    EXPECT_EQ(t.lines(), set({t.path("kde-chromium.desktop"), t.path("org.gnome.Evolution.desktop"),
                              t.path("org.gnome.Chess.desktop"), "/elsewhere/line"}));
    EXPECT_TRUE(t.arranger_.undo().pending);
    EXPECT_EQ(t.lines().size(), 4) << "the lines stay until the list is back";
    t.store_.settle(true);
    ASSERT_EQ(settled.size(), 2u);
    EXPECT_TRUE(settled[1].changed);
    EXPECT_EQ(t.store_.list, before);
    EXPECT_EQ(t.settings(), settingsBefore);
  }
}

// Favourites that all fall into one category (or whose entries name none): the sort would keep
// their order and only take the lines away, so it is refused, saying so, and nothing changes.
TEST_F(FavoritesArrangerTest, ASortThatWouldLeaveOneGroupIsRefusedAndKeepsTheLines) {
  struct Case {
    const char* what;
    QByteArray categories;  // of every favourite's entry
  };
  for (const Case& c : {Case{"one category", "Network;WebBrowser;"}, Case{"no categories", ""}}) {
    SCOPED_TRACE(c.what);
    Rig t;
    for (const char* id :
         {"org.gnome.Terminal.desktop", "firefox-esr.desktop", "org.gnome.Evolution.desktop",
          "kde/chromium.desktop", "org.gnome.Chess.desktop"})
      t.entry(t.system_, id, c.categories);
    const QStringList before = t.store_.list;
    const QVariant settingsBefore = t.settings();
    const DockArranger::Outcome outcome = t.arranger_.sort(48);
    EXPECT_FALSE(outcome.changed);
    EXPECT_TRUE(outcome.refusal.contains("one category")) << outcome.refusal.toStdString();
    EXPECT_EQ(t.store_.writes, 0);
    EXPECT_EQ(t.store_.list, before);
    EXPECT_EQ(t.settings(), settingsBefore) << "the lines, and no snapshot";
  }
}

// Each list one favourite moved further than the one before, ending on the list wanted; a list
// that holds other favourites is written at once. Duplicates move as the others do.
TEST(FavoritesPlan, ReorderingGoesOneMoveAtATime) {
  struct Case {
    QStringList from, to;
    QList<QStringList> moves;
  };
  const std::vector<Case> cases{
      {{"a", "b", "c"}, {"a", "b", "c"}, {}},
      {{"a", "b", "c"}, {"c", "a", "b"}, {{"c", "a", "b"}}},
      {{"a", "b", "c", "d"},
       {"d", "c", "b", "a"},
       {{"d", "a", "b", "c"}, {"d", "c", "a", "b"}, {"d", "c", "b", "a"}}},
      {{"a", "b", "a"}, {"b", "a", "a"}, {{"b", "a", "a"}}},
      {{"a", "b"}, {"b", "a", "x"}, {{"b", "a", "x"}}},
      {{"a", "b", "c"}, {"c", "a"}, {{"c", "a"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from.join(' ').toStdString() + " -> " + c.to.join(' ').toStdString());
    EXPECT_EQ(FavoritesSort::movesTo(c.from, c.to), c.moves);
  }
}

// The store took some moves of the reordering and refused a later one: the alert says the list
// is part way, and the snapshot stays so that Undo puts back the exact list.
TEST_F(FavoritesArrangerTest, AnOrderTakenOnlyInPartKeepsTheWayBack) {
  const QStringList before = store_.list;
  const QVariant settingsBefore = settings();
  std::optional<DockArranger::Outcome> settled;
  arranger_.whenSettled([&](const DockArranger::Outcome& o) { settled = o; });
  store_.slow = true;
  ASSERT_TRUE(arranger_.sort(48).pending);
  store_.list.move(4, 0);  // the first move landed
  store_.settle(false);
  ASSERT_TRUE(settled);
  EXPECT_TRUE(settled->changed);
  EXPECT_TRUE(settled->detail.contains("part")) << settled->detail.toStdString();
  store_.slow = false;
  EXPECT_TRUE(arranger_.undo().changed);
  EXPECT_EQ(store_.list, before);
  EXPECT_EQ(settings(), settingsBefore);
}
