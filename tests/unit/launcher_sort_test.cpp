// Sorting Plank's launchers and undoing it, with launcher and desktop files on disk, Kestrelle's
// settings in their real files and a stand-in for Plank's list and process.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <functional>

#include "dock/launcher_sort.h"
#include "fifo.h"
#include "platform/launcher_sort_apply.h"
#include "settings/line_settings.h"
#include "settings/plist.h"
#include "settings/prefs_store.h"
#include "temp_env.h"

using namespace kestrelle;
using Restart = LauncherSort::Store::Restart;

namespace {

QSet<QString> set(const QStringList& l) {
  return QSet<QString>(l.cbegin(), l.cend());
}

class FakeStore : public LauncherSort::Store {
 public:
  std::optional<QStringList> dockItems() override {
    if (!readable) return std::nullopt;
    return items;
  }
  bool setDockItems(const QStringList& names) override {
    ++writes;
    if (!writable || writes > writesTaken) return false;
    items = names;
    return true;
  }
  QString launchersFolder() const override { return folder; }
  std::optional<QStringList> shownOrder() override { return shown; }
  std::optional<LauncherSort::Process> running() override { return process; }
  Restart restart(const LauncherSort::Process& p) override {
    restarted.append(p.pid);
    return result;
  }

  QStringList items;
  QString folder;
  std::optional<QStringList> shown;  // what Plank shows, in its order; absent: no answer
  bool readable = true;
  bool writable = true;
  int writesTaken = 1 << 30;  // the list takes this many writes, and refuses every later one
  std::optional<LauncherSort::Process> process =
      LauncherSort::Process{.pid = 4242,
                            .arguments = {"plank"},
                            .environment = {},
                            .workingDirectory = {},
                            .executable = "/usr/bin/plank"};
  Restart result = Restart::Restarted;
  int writes = 0;
  QList<qint64> restarted;
};

// Public: the cases of a table arrange the fixture through it.
class LauncherSortTest : public ::testing::Test {
 public:
  void SetUp() override {
    apps_ = env_.root() + "/applications";
    store_.folder = env_.root() + "/launchers";
    QDir().mkpath(apps_);
    QDir().mkpath(store_.folder);
    // Six launchers of four kinds in mixed order, and a docklet among them.
    launcher("term", "System;TerminalEmulator;");
    launcher("web", "Network;WebBrowser;");
    docklet("clock");
    launcher("mail", "GTK;Network;Email;");
    launcher("game", "Game;ArcadeGame;");
    launcher("chrome", "Network;WebBrowser;");
    launcher("chat", "Network;InstantMessaging;");
    // A line after a launcher the sort moves, and one after the docklet.
    setLines({key("term"), "docklet://clock"});
  }
  void TearDown() override {
    QFile::setPermissions(store_.folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

  QString key(const QString& name) const { return apps_ + '/' + name + ".desktop"; }
  QString file(const QString& name) const { return store_.folder + '/' + name + ".dockitem"; }
  void launcher(const QString& name, const QString& categories, bool listed = true) {
    env_.writeRawFile(key(name), ("[Desktop Entry]\nType=Application\nName=" + name +
                                  "\nExec=/bin/true\nCategories=" + categories + "\n")
                                     .toUtf8());
    // A key Kestrelle does not know: it must survive, as must the file's exact bytes.
    env_.writeRawFile(file(name), ("[PlankDockItemPreferences]\nLauncher=file://" + key(name) +
                                   "\n# kept by hand\nX-Extra=1\n")
                                      .toUtf8());
    if (listed) store_.items.append(name + ".dockitem");
  }
  void docklet(const QString& name) {
    env_.writeRawFile(file(name),
                      ("[PlankDockItemPreferences]\nLauncher=docklet://" + name + "\n").toUtf8());
    store_.items.append(name + ".dockitem");
  }
  static QStringList names(const QStringList& items) {
    QStringList out;
    for (QString item : items) out.append(item.remove(".dockitem"));
    return out;
  }
  QStringList order() const { return names(store_.items); }
  void setLines(const QStringList& keys) { Preferences::standard().setObject(kDefaultsKey, keys); }
  QSet<QString> lines() const {
    return set(Preferences::standard().stringArrayForKey(kDefaultsKey).value_or(QStringList{}));
  }
  bool hasSnapshot() const {
    return Preferences::standard().objectForKey(LauncherSort::undoKey).isValid();
  }
  // Every file under the launchers folder with its bytes.
  QMap<QString, QByteArray> files() const {
    QMap<QString, QByteArray> out;
    QDirIterator it(store_.folder, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
      QFile f(it.next());
      out.insert(QFileInfo(f).fileName(),
                 f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?"));
    }
    return out;
  }
  QByteArray backup() const {
    QFile f(LauncherSort::backupPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  TempEnv env_;
  QString apps_;
  FakeStore store_;
};

TEST_F(LauncherSortTest, SortGroupsTheLaunchersAroundTheDockletAndUndoRestoresTheExactOrder) {
  const QStringList before = store_.items;
  const QMap<QString, QByteArray> bytes = files();

  const LauncherSort::Outcome sorted = LauncherSort::sort(store_);
  EXPECT_TRUE(sorted.changed);
  EXPECT_TRUE(sorted.failure.isEmpty()) << sorted.failure.toStdString();
  // Web, Communication, Media, Developer; the docklet keeps its place.
  EXPECT_EQ(order(), (QStringList{"web", "chrome", "clock", "mail", "chat", "game", "term"}));
  // A line after each group but the last, none before the first; the docklet's line stays.
  EXPECT_EQ(lines(), set({key("chrome"), key("chat"), key("game"), "docklet://clock"}));
  EXPECT_EQ(store_.restarted, QList<qint64>{4242});
  EXPECT_EQ(files(), bytes) << "no launcher file is ever written";
  EXPECT_TRUE(hasSnapshot());

  // The backup: the list as it was and every file's bytes.
  const QVariantMap kept = plist::readFile(LauncherSort::backupPath()).value_or(QVariant()).toMap();
  EXPECT_EQ(kept.value("dock-items").toStringList(), before);
  const QVariantMap keptFiles = kept.value("launchers").toMap();
  EXPECT_EQ(keptFiles.size(), bytes.size());
  for (auto it = bytes.cbegin(); it != bytes.cend(); ++it)
    EXPECT_EQ(keptFiles.value(it.key()).toByteArray(), it.value()) << it.key().toStdString();

  // A second press finds nothing to do and keeps the way back to the user's own order.
  EXPECT_FALSE(LauncherSort::sort(store_).changed);
  EXPECT_EQ(store_.restarted.size(), 1);

  const LauncherSort::Outcome undone = LauncherSort::undo(store_);
  EXPECT_TRUE(undone.changed);
  EXPECT_EQ(store_.items, before);
  EXPECT_EQ(lines(), set({key("term"), "docklet://clock"}));
  EXPECT_EQ(store_.restarted.size(), 2);
  EXPECT_FALSE(hasSnapshot());
  EXPECT_EQ(files(), bytes);

  // A later sort from another order leaves the first backup as it was.
  const QByteArray first = backup();
  store_.items = {"chat.dockitem", "web.dockitem",  "clock.dockitem", "term.dockitem",
                  "mail.dockitem", "game.dockitem", "chrome.dockitem"};
  EXPECT_TRUE(LauncherSort::sort(store_).changed);
  EXPECT_EQ(backup(), first);
}

TEST_F(LauncherSortTest, UndoKeepsLaunchersAddedSinceAndLeavesRemovedOnesGone) {
  ASSERT_TRUE(LauncherSort::sort(store_).changed);
  // Since the sort: notes pinned at the end, game taken off the dock (Plank deletes its file),
  // and a line of the user's own.
  launcher("notes", "Office;TextEditor;");
  store_.items.removeAll("game.dockitem");
  QFile::remove(file("game"));
  QStringList now = Preferences::standard().stringArrayForKey(kDefaultsKey).value();
  setLines(now << key("notes"));

  ASSERT_TRUE(LauncherSort::undo(store_).changed);
  // notes follows term, as it followed its neighbour; the docklet keeps its place in the list.
  EXPECT_EQ(order(), (QStringList{"term", "notes", "clock", "web", "mail", "chrome", "chat"}));
  EXPECT_EQ(lines(), set({key("term"), key("notes"), "docklet://clock"}));
}

TEST_F(LauncherSortTest, LauncherFilesThePlankListDoesNotNameAreSortedToo) {
  // A fresh Plank lists nothing until it changes something; it shows every file of the folder.
  launcher("news", "Network;Feed;", /*listed=*/false);
  store_.items.clear();
  ASSERT_TRUE(LauncherSort::sort(store_).changed);
  EXPECT_EQ(set(order()), set({"chat", "chrome", "clock", "game", "mail", "news", "term", "web"}));
  EXPECT_EQ(order().first(), "chrome");
  EXPECT_LT(order().indexOf("news"), order().indexOf("game"));
}

TEST_F(LauncherSortTest, TheCurrentOrderIsTheOnePlankShowsNotItsListOrTheFileNames) {
  // Launchers added through Plank's own Add: it shows them in its order but has not saved its
  // list yet. The docklet is shown too; a launcher it does not show goes after the shown ones.
  launcher("news", "Network;Feed;", /*listed=*/false);
  store_.items.clear();
  QStringList shown;
  for (const char* name : {"mail", "chat", "term", "chrome", "game", "web"})
    shown.append("file://" + key(QString::fromLatin1(name)));
  shown.insert(2, "docklet://clock");
  store_.shown = shown;

  ASSERT_TRUE(LauncherSort::sort(store_).changed);
  store_.shown.reset();  // restarted with the sorted list: it shows that list now
  ASSERT_TRUE(LauncherSort::undo(store_).changed);
  EXPECT_EQ(order(),
            (QStringList{"mail", "chat", "clock", "term", "chrome", "game", "web", "news"}))
      << "the order Plank showed before the sort";
}

TEST_F(LauncherSortTest, ADockThatIsNotRunningIsRewrittenButNotStarted) {
  store_.process.reset();
  EXPECT_TRUE(LauncherSort::sort(store_).changed);
  EXPECT_EQ(order().first(), "web");
  EXPECT_TRUE(store_.restarted.isEmpty());
}

// Every fault leaves the order, the lines, the undo and the files as they were, and says why.
TEST_F(LauncherSortTest, FaultsKeepThePreviousOrderAndLoseNothing) {
  struct Case {
    const char* what;
    std::function<void(LauncherSortTest&)> arrange;
    const char* says;
    int writes;  // of the list: none, or the new one and the old one back
  };
  const std::vector<Case> cases{
      {"a launcher file that does not parse",
       [](LauncherSortTest& t) {
         t.env_.writeRawFile(t.file("mail"),
                             "\x7f"
                             "ELF\0\1garbage");
       },
       "damaged", 0},
      {"a launcher file without its group",
       [](LauncherSortTest& t) {
         t.env_.writeRawFile(t.file("mail"), "[Desktop Entry]\nLauncher=file:///x.desktop\n");
       },
       "damaged", 0},
      {"a listed file that is missing",
       [](LauncherSortTest& t) { t.store_.items.insert(3, "gone.dockitem"); }, "missing", 0},
      {"a read-only launchers folder",
       [](LauncherSortTest& t) {
         QFile::setPermissions(t.store_.folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                    QFileDevice::ReadGroup | QFileDevice::ExeGroup);
       },
       "read-only", 0},
      {"a list that does not read", [](LauncherSortTest& t) { t.store_.readable = false; },
       "Couldn't read", 0},
      {"a list that does not take the write",
       [](LauncherSortTest& t) { t.store_.writable = false; }, "Couldn't write", 1},
      {"a backup that cannot be written",
       [](LauncherSortTest& t) {
         t.env_.writeRawFile(QFileInfo(LauncherSort::backupPath()).path(), "a file, not a folder");
       },
       "backup", 0},
      {"Plank quitting in the middle", [](LauncherSortTest& t) { t.store_.result = Restart::Gone; },
       "quit while", 2},
      {"Plank not quitting", [](LauncherSortTest& t) { t.store_.result = Restart::WouldNotQuit; },
       "did not quit", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempEnv env;  // settings of its own for every case
    LauncherSortTest& t = *this;
    t.env_.writeRawFile(file("mail"), ("[PlankDockItemPreferences]\nLauncher=file://" +
                                       key("mail") + "\n# kept by hand\nX-Extra=1\n")
                                          .toUtf8());
    TearDown();
    const QStringList original = {"term.dockitem", "web.dockitem",  "clock.dockitem",
                                  "mail.dockitem", "game.dockitem", "chrome.dockitem",
                                  "chat.dockitem"};
    store_ = FakeStore{};
    store_.folder = env_.root() + "/launchers";
    store_.items = original;
    setLines({key("term")});
    c.arrange(t);
    const QStringList listed = store_.items;
    const QMap<QString, QByteArray> bytes = files();

    const LauncherSort::Outcome outcome = LauncherSort::sort(store_);
    EXPECT_FALSE(outcome.changed);
    EXPECT_TRUE(outcome.failure.contains(c.says)) << outcome.failure.toStdString();
    EXPECT_FALSE(outcome.detail.isEmpty());
    EXPECT_EQ(store_.items, listed);
    EXPECT_EQ(store_.writes, c.writes);
    EXPECT_EQ(lines(), set({key("term")}));
    EXPECT_FALSE(hasSnapshot());
    EXPECT_EQ(files(), bytes);
    TearDown();
  }
}

// A launcher file, or the desktop entry of a launcher, that is a FIFO or a folder: the sort never
// waits on it, names it for what it is (not as missing) and changes nothing. A link to an entry,
// as packages install them, is followed.
TEST_F(LauncherSortTest, AFifoOrAFolderInPlaceOfAFileIsNamedAndTheSortRefused) {
  struct Case {
    const char* what;
    std::function<QString(LauncherSortTest&)> arrange;  // the path in question
    const char* tells;                                  // empty: the sort goes ahead
  };
  const std::vector<Case> cases{
      {"a launcher file that is a FIFO",
       [](LauncherSortTest& t) {
         makeFifo(t.file("mail"));
         return t.file("mail");
       },
       "is a FIFO, not a file"},
      {"a launcher file that is a folder",
       [](LauncherSortTest& t) {
         QFile::remove(t.file("mail"));
         QDir().mkdir(t.file("mail"));
         return t.file("mail");
       },
       "is a folder"},
      {"a desktop entry that is a FIFO",
       [](LauncherSortTest& t) {
         makeFifo(t.key("mail"));
         return t.key("mail");
       },
       "is a FIFO, not a file"},
      {"a desktop entry that is a folder",
       [](LauncherSortTest& t) {
         QFile::remove(t.key("mail"));
         QDir().mkdir(t.key("mail"));
         return t.key("mail");
       },
       "is a folder"},
      {"a desktop entry that is a link to one",
       [](LauncherSortTest& t) {
         const QString real = t.env_.root() + "/real-mail.desktop";
         QFile::rename(t.key("mail"), real);
         QFile::link(real, t.key("mail"));
         return t.key("mail");
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempEnv env;  // settings of its own for every case
    QDir(apps_).removeRecursively();
    QDir(store_.folder).removeRecursively();
    store_ = FakeStore{};
    store_.folder = env_.root() + "/launchers";
    for (const char* name : {"term", "web", "mail", "game"})
      launcher(name, name == QLatin1String("mail") ? "Network;Email;" : "Game;");
    const QStringList listed = store_.items;
    const QString path = c.arrange(*this);

    LauncherSort::Outcome outcome;
    EXPECT_TRUE(returnsWithoutBlocking(path, [&] { outcome = LauncherSort::sort(store_); }));
    if (*c.tells == '\0') {
      EXPECT_TRUE(outcome.failure.isEmpty()) << outcome.detail.toStdString();
      EXPECT_EQ(order().first(), "mail");
      continue;
    }
    EXPECT_FALSE(outcome.changed);
    EXPECT_FALSE(outcome.failure.isEmpty());
    EXPECT_TRUE(outcome.detail.contains(path + ' ' + c.tells)) << outcome.detail.toStdString();
    EXPECT_EQ(store_.items, listed);
    EXPECT_EQ(store_.writes, 0);
    EXPECT_FALSE(hasSnapshot());
  }
}

TEST_F(LauncherSortTest, APlankSlowToQuitKeepsTheNewOrderAndTheAlertSaysItWillComeBack) {
  // Asked to quit, it will: the old list put back would be what it shows when it starts again.
  store_.result = Restart::Pending;
  const LauncherSort::Outcome outcome = LauncherSort::sort(store_);
  EXPECT_TRUE(outcome.changed);
  EXPECT_EQ(order().first(), "web");
  EXPECT_EQ(lines(), set({key("chrome"), key("chat"), key("game"), "docklet://clock"}));
  EXPECT_TRUE(hasSnapshot());
  EXPECT_TRUE(outcome.detail.contains("started again")) << outcome.detail.toStdString();
}

TEST_F(LauncherSortTest, AProgramHoldingPlanksNameThatIsNotPlankIsNeitherEndedNorStarted) {
  for (const char* exe : {"/usr/bin/python3.11", "/usr/bin/plank-helper", ""}) {
    SCOPED_TRACE(exe);
    store_.process->executable = exe;
    const QStringList before = store_.items;
    const LauncherSort::Outcome outcome = LauncherSort::sort(store_);
    EXPECT_FALSE(outcome.changed);
    EXPECT_TRUE(outcome.detail.contains("not Plank")) << outcome.detail.toStdString();
    EXPECT_EQ(store_.items, before);
    EXPECT_EQ(store_.writes, 0);
    EXPECT_TRUE(store_.restarted.isEmpty());
    EXPECT_FALSE(hasSnapshot());
  }
  // Plank's program replaced under it by an upgrade is still Plank.
  store_.process->executable = "/usr/bin/plank (deleted)";
  EXPECT_TRUE(LauncherSort::sort(store_).changed);
}

TEST_F(LauncherSortTest, AnUndoThatCannotBeDoneKeepsTheSortAndItsSnapshot) {
  ASSERT_TRUE(LauncherSort::sort(store_).changed);
  const QStringList sorted = store_.items;
  const QSet<QString> sortedLines = lines();

  store_.result = Restart::Gone;
  const LauncherSort::Outcome quit = LauncherSort::undo(store_);
  EXPECT_FALSE(quit.changed);
  EXPECT_FALSE(quit.failure.isEmpty());
  EXPECT_EQ(store_.items, sorted);
  EXPECT_EQ(lines(), sortedLines);
  EXPECT_TRUE(hasSnapshot());

  store_.result = Restart::Restarted;
  env_.writeRawFile(file("web"), "not a key file");
  EXPECT_FALSE(LauncherSort::undo(store_).changed);
  EXPECT_TRUE(hasSnapshot());
}

TEST(LauncherSortPlanTest, MovableEntriesFillTheirPlacesAndTheOthersStay) {
  struct Case {
    QStringList list;
    QSet<QString> movable;
    QStringList order;
    QStringList placed;
  };
  const std::vector<Case> cases{
      {{"a", "b", "c"}, {"a", "b", "c"}, {"c", "a", "b"}, {"c", "a", "b"}},
      {{"a", "D", "b", "c"}, {"a", "b", "c"}, {"c", "b", "a"}, {"c", "D", "b", "a"}},
      {{"D", "a", "E"}, {"a"}, {"a"}, {"D", "a", "E"}},
      {{"a", "D"}, {"a"}, {"a", "n"}, {"a", "D", "n"}},  // more launchers than places
      {{"a", "D", "b"}, {"a", "b"}, {"b"}, {"b", "D"}},  // fewer
      {{}, {}, {}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LauncherSort::placeInto(c.list, c.movable, c.order), c.placed)
        << c.list.join(',').toStdString();
}

TEST(LauncherSortPlanTest, TheLauncherOfALauncherFile) {
  struct Case {
    QByteArray bytes;
    std::optional<QString> uri;
  };
  const std::vector<Case> cases{
      {"[PlankDockItemPreferences]\nLauncher=file:///a.desktop\n", "file:///a.desktop"},
      {"# note\n\n[PlankDockItemPreferences]\r\nLauncher = docklet://clock \r\n",
       "docklet://clock"},
      {"[Other]\nLauncher=file:///x\n[PlankDockItemPreferences]\nLauncher=file:///a\n",
       "file:///a"},
      {"[Other]\nLauncher=file:///x\n", std::nullopt},
      {"[PlankDockItemPreferences]\nLauncher=\n", std::nullopt},
      {"[PlankDockItemPreferences]\n", std::nullopt},
      {"[PlankDockItemPreferences\nLauncher=file:///a\n", std::nullopt},
      {"[PlankDockItemPreferences]\nLauncher=file:///a\njunk line\n", std::nullopt},
      {"[PlankDockItemPreferences]\nLauncher=file:///\xff\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LauncherSort::launcherUri(c.bytes), c.uri) << c.bytes.toStdString();
}

}  // namespace

// Plank quit or would not quit after its list took the new order, and the list does not take the
// old one back: the alert says the way back failed, and the lines and Undo follow the list that
// stays, rather than the old order it does not have.
TEST_F(LauncherSortTest, ARollbackThatFailsIsToldAndTheLinesFollowTheListThatStays) {
  for (const Restart result : {Restart::Gone, Restart::WouldNotQuit}) {
    SCOPED_TRACE(int(result));
    TempEnv env;
    setLines({key("term")});
    store_.items = {"term.dockitem", "web.dockitem",    "clock.dockitem", "mail.dockitem",
                    "game.dockitem", "chrome.dockitem", "chat.dockitem"};
    store_.writes = 0;
    store_.writesTaken = 1;
    store_.result = result;
    const QStringList original = store_.items;
    const LauncherSort::Outcome outcome = LauncherSort::sort(store_);
    ASSERT_NE(store_.items, original) << "the new order stays";
    EXPECT_TRUE(outcome.changed);
    EXPECT_TRUE(outcome.detail.contains("could not put Plank")) << outcome.detail.toStdString();
    EXPECT_EQ(lines(), set({key("chrome"), key("chat"), key("game")}));
    EXPECT_TRUE(hasSnapshot()) << "Undo puts back the order from before";
    store_.writesTaken = 1 << 30;
    store_.result = Restart::Restarted;
    EXPECT_TRUE(LauncherSort::undo(store_).changed);
    EXPECT_EQ(store_.items, original);
    EXPECT_EQ(lines(), set({key("term")}));
  }
}

// Launchers that all fall into one category: the sort would keep their order and only take the
// lines away, so it is refused, saying so, and nothing is written.
TEST_F(LauncherSortTest, ASortThatWouldLeaveOneGroupIsRefusedAndKeepsTheLines) {
  for (const char* name : {"term", "web", "mail", "game", "chrome", "chat"})
    env_.writeRawFile(key(name), (QString("[Desktop Entry]\nType=Application\nName=") + name +
                                  "\nExec=/bin/true\n")
                                     .toUtf8());
  const QStringList original = store_.items;
  const LauncherSort::Outcome outcome = LauncherSort::sort(store_);
  EXPECT_FALSE(outcome.changed);
  EXPECT_TRUE(outcome.failure.contains("one category")) << outcome.failure.toStdString();
  EXPECT_EQ(store_.writes, 0);
  EXPECT_EQ(store_.items, original);
  EXPECT_EQ(lines(), set({key("term"), "docklet://clock"}));
  EXPECT_FALSE(hasSnapshot());
}
