// Spacer reconciliation from the refresh cycle, and sorting the Dock with its undo, through the
// controller with real preference files and an in-memory accessibility tree.
#include <gtest/gtest.h>

#include "app/app_controller.h"
#include "dock/dock_prefs.h"
#include "dock/dock_spacers.h"
#include "platform/favorites_arranger.h"
#include "dock/item_key.h"
#include "platform/launcher_arranger.h"
#include "dock/launcher_sort.h"
#include "dock_tiles.h"
#include "fake_ax.h"
#include "fifo.h"
#include "settings/line_settings.h"
#include "settings/paths.h"
#include "settings/plist.h"
#include "settings/prefs_store.h"
#include "temp_env.h"
#include "test_dock_host.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

using namespace kestrelle;
namespace tiles = dock_tiles;

namespace {

// Members are built in the order declared and destroyed in reverse, so host_ has to follow the ax_
// it is built on. The restarter is held by DockPrefs rather than by the fixture and its lambda
// captures this, which is why TearDown replaces it with an empty one before the fixture goes away.
class ControllerDockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DockPrefs::setRestarter([this] { ++restarts_; });
    list_ = ax_.buildDock();
  }
  void TearDown() override { DockPrefs::setRestarter({}); }

  // The running Dock as accessibility shows it: the Finder and the given apps at this tile size.
  void showDock(const QStringList& names, double tile) {
    // The names have to match the apps that the test writes to the preference file, because the
    // file and this tree are two separate views of one Dock. Spacers are left out here.
    QStringList all{"Finder"};
    all.append(names);
    ax_.showBottomDock(all, tile, 100);
  }
  QVariantList dockApps() {
    return Preferences::domain(kDockDomain).objectForKey("persistent-apps").toList();
  }
  ControllerServices services() {
    // A fixed height of 900 keeps the outcome independent of the screen the test runs on. Tests
    // that expect alerts add showAlert to a copy of this.
    return {.mainHeight = [] { return 900.0; }};
  }

  TempEnv env_;
  FakeAxClient ax_;
  TestDockHost host_{ax_};
  FakeAxClient::Element list_ = 0;
  int restarts_ = 0;
};

// The spacer write changes preferences, and that change triggers a refresh while the first one is
// still reconciling. A nested refresh that reconciled again would show up as a second restart or a
// second spacer.
TEST_F(ControllerDockTest, RefreshReconcilesOnceEvenThoughTheWriteRefreshesAgainInside) {
  env_.writeDomainFile(
      kDockDomain,
      QVariantMap{{"persistent-apps", QVariantList{tiles::app("Mail"), tiles::app("Safari")}}});
  Preferences::standard().setObject(kDefaultsKey, QStringList{tiles::key("Mail")});
  // At 24 points the line after Mail is crowded although it has no style of its own, so the wanted
  // set is Mail alone and the list grows from two tiles to three, with "_" standing for the
  // spacer.
  showDock({"Mail", "Safari"}, 24);
  AppController c(host_, services());
  c.applicationDidFinishLaunching();  // the settings notification now refreshes

  EXPECT_EQ(tiles::names(dockApps()), (QStringList{"Mail", "_", "Safari"}));
  EXPECT_EQ(restarts_, 1);
  EXPECT_EQ(c.syncedSpacers(), QSet<QString>{tiles::key("Mail")});

  c.refresh();
  c.refresh();
  EXPECT_EQ(restarts_, 1) << "an unchanged wanted set must not reconcile again";
}

// The synced set starts out unset, which differs from empty. No lines are stored here, so the
// wanted set is empty; if the controller started from an empty set, the two would compare equal
// and the leftover spacer would stay in the Dock.
TEST_F(ControllerDockTest, FirstRefreshReconcilesEvenWithNothingWanted) {
  env_.writeDomainFile(
      kDockDomain, QVariantMap{{"persistent-apps", QVariantList{tiles::app("Mail"), tiles::spacer(),
                                                                tiles::app("Safari")}}});
  // Left over from a time when Mail's line was crowded.
  DockSpacers::setManaged({tiles::key("Mail")});
  showDock({"Mail", "Safari"}, 64);
  AppController c(host_, services());
  c.refresh();
  EXPECT_EQ(tiles::names(dockApps()), (QStringList{"Mail", "Safari"}));
  EXPECT_EQ(c.syncedSpacers(), QSet<QString>{});
  EXPECT_EQ(restarts_, 1);
}

// A reconciliation that could not read the list must leave the synced set unset. Recording the
// wanted set there would make later refreshes take the work as done, and the spacer would be
// missing even after the repair.
TEST_F(ControllerDockTest, SpacersAreTriedAgainOnceADamagedDockDomainReadsAgain) {
  env_.writeDomainFile(kDockDomain, QVariantMap{{"persistent-apps", "garbage"}});
  Preferences::standard().setObject(kDefaultsKey, QStringList{tiles::key("Mail")});
  showDock({"Mail", "Safari"}, 24);
  AppController c(host_, services());
  c.applicationDidFinishLaunching();
  EXPECT_EQ(c.syncedSpacers(), std::nullopt) << "nothing was reconciled";
  EXPECT_EQ(restarts_, 0);

  // Repaired by hand; neither the lines nor the Dock's items changed.
  env_.writeDomainFile(
      kDockDomain,
      QVariantMap{{"persistent-apps", QVariantList{tiles::app("Mail"), tiles::app("Safari")}}});
  // The wanted set is still Mail, as it was before the repair, so it is the unset synced set that
  // makes this refresh try again. The one after it finds the set recorded and restarts nothing.
  c.refresh();
  EXPECT_EQ(tiles::names(dockApps()), (QStringList{"Mail", "_", "Safari"}));
  EXPECT_EQ(c.syncedSpacers(), QSet<QString>{tiles::key("Mail")});
  EXPECT_EQ(restarts_, 1);
  c.refresh();
  EXPECT_EQ(restarts_, 1);
}

TEST_F(ControllerDockTest, SortThenUndoRestoresEverythingValueForValue) {
  // Notes' 6-point line is crowded at 48 points and owns the small spacer after it; the user
  // keeps a spacer of their own after Safari.
  const QVariantList before{tiles::exoticApp("Mail", "com.apple.mail"),
                            tiles::app("Safari", "com.apple.Safari"),
                            tiles::spacer("spacer-tile"),
                            tiles::app("Notes", "com.apple.Notes"),
                            tiles::spacer(),
                            tiles::exoticApp("Terminal", "com.apple.Terminal"),
                            tiles::app("Chrome", "com.google.Chrome")};
  env_.writeDomainFile(kDockDomain,
                       QVariantMap{{"persistent-apps", before}, {"tilesize", qlonglong(48)}});
  // The expected value is read back through the preferences instead of taken from the list above,
  // so that a type changed on the way through the file does not count as a difference made by the
  // undo.
  const QVariant storedBefore = Preferences::domain(kDockDomain).objectForKey("persistent-apps");
  PrefsDomain& prefs = Preferences::standard();
  // Downloads is not among the Dock's apps, so its line must come through the sort untouched. Mail
  // has a style but no line yet: the sort gives it a line, and the undo must take the line away
  // and still keep the style.
  const QStringList linesBefore{tiles::key("Safari"), tiles::key("Notes"), "/Users/me/Downloads"};
  const QVariantMap stylesBefore{{tiles::key("Mail"), QVariantMap{{"thickness", 3.0}}},
                                 {tiles::key("Notes"), QVariantMap{{"thickness", 6.0}}}};
  prefs.setObject(kDefaultsKey, linesBefore);
  prefs.setObject(LineStyles::key, stylesBefore);
  // The record names Notes' spacer as managed, while the one after Safari is not in it and so
  // counts as the user's. With the record already matching the wanted set, the refresh below
  // leaves the list as it is, which the assertion confirms before the sort begins.
  DockSpacers::setManaged({tiles::key("Notes")});
  showDock({"Mail", "Safari", "Notes", "Terminal", "Chrome"}, 48);
  AppController c(host_, services());
  c.refresh();
  ASSERT_EQ(Preferences::domain(kDockDomain).objectForKey("persistent-apps"), storedBefore);
  const int restartsBefore = restarts_;

  c.sortByCategory();
  // Regrouped, spacers out, and the managed one back after Notes, whose line is still thick.
  EXPECT_EQ(tiles::names(dockApps()),
            (QStringList{"Safari", "Chrome", "Mail", "Notes", "_", "Terminal"}));
  // Lines now close each group but the last: Safari and Chrome form one group, so the line moves
  // from Safari to Chrome; Mail and Notes each end their own, and Terminal, being last, gets none.
  // Finder's line separates it from the first group.
  EXPECT_EQ(c.selected(),
            (QSet<QString>{QString::fromLatin1(kFinderKey), tiles::key("Chrome"),
                           tiles::key("Mail"), tiles::key("Notes"), "/Users/me/Downloads"}));
  EXPECT_EQ(DockSpacers::managed(), QSet<QString>{tiles::key("Notes")});
  EXPECT_EQ(restarts_, restartsBefore + 1) << "one restart for the whole sort";
  EXPECT_FALSE(c.batchUpdating());
  EXPECT_TRUE(prefs.dictionaryForKey("sortUndo").has_value());
  // The backup holds the list exactly as it was before the first rewrite.
  EXPECT_EQ(plist::readFile(DockPrefs::backupPath()).value_or(QVariant()), storedBefore);

  // Pressed twice: the second sort finds nothing to change and keeps the way back.
  c.sortByCategory();
  // Had the second sort stored an undo of its own, it would hold the sorted list, and the undo
  // below would restore that instead of the original order.
  EXPECT_EQ(restarts_, restartsBefore + 1);

  c.undoSort();
  EXPECT_EQ(Preferences::domain(kDockDomain).objectForKey("persistent-apps"), storedBefore);
  EXPECT_EQ(c.selected(), QSet<QString>(linesBefore.cbegin(), linesBefore.cend()));
  EXPECT_EQ(prefs.dictionaryForKey(LineStyles::key), stylesBefore);
  // The record has to return together with the list: the spacer after Notes is managed again and
  // the one after Safari is the user's again.
  EXPECT_EQ(DockSpacers::managed(), QSet<QString>{tiles::key("Notes")});
  EXPECT_FALSE(prefs.objectForKey("sortUndo").isValid());
  EXPECT_EQ(restarts_, restartsBefore + 2);
}

TEST_F(ControllerDockTest, SortOfAnUnreadableDockChangesNothing) {
  env_.writeDomainFile(kDockDomain, QVariantMap{{"persistent-apps", "garbage"}});
  AppController c(host_, services());
  c.sortByCategory();
  EXPECT_FALSE(Preferences::standard().objectForKey("sortUndo").isValid());
  EXPECT_FALSE(QFile::exists(DockPrefs::backupPath()));
  EXPECT_EQ(restarts_, 0);
  // The refused sort must also leave batch mode, just as a completed one does.
  EXPECT_FALSE(c.batchUpdating());
}

TEST_F(ControllerDockTest, ADockWithoutAListOfItsOwnIsNeverSortedAndTheSimulatedListIsLeftAlone) {
  // On Plank the simulated Dock's list, if one lies around, belongs to no running Dock: sorting
  // it would store lines and an undo for apps that are not there.
  const QVariantList before{tiles::app("Safari", "com.apple.Safari"),
                            tiles::app("Notes", "com.apple.Notes")};
  env_.writeDomainFile(kDockDomain, QVariantMap{{"persistent-apps", before}});
  Preferences::standard().setObject(kDefaultsKey, QStringList{"/usr/share/applications/a.desktop"});
  // Without an arranger the host has no list to sort, even though a readable one lies in the
  // simulated Dock's domain.
  host_.arranges = nullptr;
  AppController c(host_, services());
  c.sortByCategory();
  c.undoSort();
  EXPECT_FALSE(Preferences::standard().objectForKey("sortUndo").isValid());
  EXPECT_EQ(Preferences::domain(kDockDomain).objectForKey("persistent-apps"), QVariant(before));
  EXPECT_EQ(Preferences::standard().stringArrayForKey(kDefaultsKey),
            QStringList{"/usr/share/applications/a.desktop"});
  EXPECT_EQ(restarts_, 0);
}

// Plank's list as a stand-in: readable or not, and how often it was written.
class LauncherList : public LauncherSort::Store {
 public:
  // An unreadable list is reported as nullopt, which is distinct from a list that is empty.
  std::optional<QStringList> dockItems() override {
    if (!readable) return std::nullopt;
    return items;
  }
  // Writes are counted because rewriting the same order would not show in the items.
  bool setDockItems(const QStringList& names) override {
    items = names;
    ++writes;
    return true;
  }
  QString launchersFolder() const override { return folder; }
  std::optional<QStringList> shownOrder() override { return std::nullopt; }
  std::optional<LauncherSort::Process> running() override { return std::nullopt; }
  Restart restart(const LauncherSort::Process&) override { return Restart::Restarted; }

  bool readable = true;
  QStringList items;
  QString folder;
  int writes = 0;
};

TEST_F(ControllerDockTest, OnPlankTheSortRewritesItsLaunchersAndSaysWhyWhenItCannot) {
  // The simulated Dock's undo, left from another session, is not Plank's to offer.
  Preferences::standard().setObject("sortUndo", QVariantMap{{"apps", QVariantList{}}});
  LauncherList plank;
  plank.folder = env_.root() + "/launchers";
  QDir().mkpath(plank.folder);
  const QString desktop = env_.root() + "/web.desktop";
  env_.writeRawFile(desktop, "[Desktop Entry]\nName=web\nCategories=Network;WebBrowser;\n");
  // The entry for web exists and carries categories, while the one for term points to a path the
  // test does not create. A missing entry does not stop the sort: term simply ends up behind web.
  for (const char* name : {"term", "web"})
    env_.writeRawFile(plank.folder + '/' + name + ".dockitem",
                      "[PlankDockItemPreferences]\nLauncher=file://" +
                          (QByteArray(name) == "web" ? desktop.toUtf8() : "/x/term.desktop") +
                          "\n");
  plank.items = {"term.dockitem", "web.dockitem"};
  QStringList alerts;
  // The host is given a plain pointer, so the arranger and its list are declared before the
  // controller and outlive it.
  LauncherArranger arranger(plank);
  host_.arranges = &arranger;
  ControllerServices s = services();
  s.showAlert = [&](const QString& message, const QString&) { alerts.append(message); };
  AppController c(host_, s);
  c.refresh();
  EXPECT_FALSE(c.model().canUndoSort());

  c.sortByCategory();
  EXPECT_EQ(plank.items, (QStringList{"web.dockitem", "term.dockitem"}));
  EXPECT_TRUE(alerts.isEmpty());
  EXPECT_TRUE(c.model().canUndoSort()) << "the refresh that ends the sort offers its undo";
  EXPECT_EQ(Preferences::standard().objectForKey("sortUndo"),
            QVariant(QVariantMap{{"apps", QVariantList{}}}))
      << "the simulated Dock's undo is left alone";

  plank.readable = false;
  c.undoSort();
  ASSERT_EQ(alerts.size(), 1);
  EXPECT_TRUE(alerts.first().contains("Plank")) << alerts.first().toStdString();
  EXPECT_FALSE(c.batchUpdating());
  EXPECT_TRUE(c.model().canUndoSort()) << "the undo that could not be done stays on offer";

  plank.readable = true;
  c.undoSort();
  EXPECT_EQ(plank.items, (QStringList{"term.dockitem", "web.dockitem"}));
  EXPECT_FALSE(c.model().canUndoSort());
  EXPECT_EQ(restarts_, 0) << "the simulated Dock is never restarted for Plank";
}

TEST_F(ControllerDockTest, OnPlankADesktopEntryThatIsAFifoRefusesTheSortAtOnceAndNamesIt) {
  LauncherList plank;
  plank.folder = env_.root() + "/launchers";
  QDir().mkpath(plank.folder);
  const QString fifo = env_.root() + "/web.desktop";
  ASSERT_TRUE(makeFifo(fifo));
  // Same set-up as the sort above, except that web's entry is a FIFO. A missing entry is
  // tolerated, whereas this one must refuse the whole sort.
  for (const char* name : {"term", "web"})
    env_.writeRawFile(plank.folder + '/' + name + ".dockitem",
                      "[PlankDockItemPreferences]\nLauncher=file://" +
                          (QByteArray(name) == "web" ? fifo.toUtf8() : "/x/term.desktop") + "\n");
  plank.items = {"term.dockitem", "web.dockitem"};
  QStringList alerts;
  LauncherArranger arranger(plank);
  host_.arranges = &arranger;
  ControllerServices s = services();
  s.showAlert = [&](const QString& message, const QString& detail) {
    alerts.append(message + '\n' + detail);
  };
  AppController c(host_, s);
  c.refresh();

  // Were the sort to open the FIFO as a file, it would wait for a writer for ever: this one comes
  // after a second, so that a failing test ends.
  std::atomic<bool> done = false;
  std::thread writer([&] {
    for (int waited = 0; waited < 1000 && !done; waited += 20)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    while (!done) {
      // Opening a FIFO for writing with O_NONBLOCK fails at once while there is no reader, so this
      // thread cannot get stuck itself. If the sort is blocked in its open, this call succeeds and
      // releases it, and the close then gives it end of file.
      const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  QElapsedTimer t;
  t.start();
  c.sortByCategory();
  const qint64 took = t.elapsed();
  // Set before the join, since the writer's second loop ends on this flag alone.
  done = true;
  writer.join();
  // The limit equals the writer's head start of 50 waits of 20 ms, so a sort that had to be
  // released by the writer takes at least 1000 ms and fails here.
  EXPECT_LT(took, 1000) << "the sort waited on the FIFO";
  ASSERT_EQ(alerts.size(), 1);
  EXPECT_TRUE(alerts.first().contains(fifo + " is a FIFO, not a file"))
      << alerts.first().toStdString();
  EXPECT_EQ(plank.items, (QStringList{"term.dockitem", "web.dockitem"}));
  EXPECT_EQ(plank.writes, 0);
  EXPECT_FALSE(c.model().canUndoSort());
}

}  // namespace

namespace {

// GNOME's favourites as a stand-in whose writes are answered when the test says, as dconf
// answers once it runs again.
class SlowFavorites : public FavoritesSort::Store {
 public:
  std::optional<QStringList> favorites() override { return list; }
  Write setFavorites(const QStringList& ids, std::function<void(bool)> settled) override {
    sent = ids;
    answer = std::move(settled);
    return Write::Underway;
  }
  void settle(bool stored) {
    if (stored) list = sent;
    std::exchange(answer, {})(stored);
  }
  QStringList list, sent;
  std::function<void(bool)> answer;
};

}  // namespace

// A sort whose write is not answered: the controller goes on (no batch update held), says so
// only once the answer is slow, and applies the end when it comes: the undo on offer after a
// stored list, an alert and nothing on offer after a refused one.
TEST_F(ControllerDockTest, ASortWaitingForItsStoreSaysSoWhenSlowAndEndsWithTheAnswer) {
  const QString apps = env_.root() + "/applications";
  env_.writeRawFile(apps + "/web.desktop",
                    "[Desktop Entry]\nName=w\nCategories=Network;WebBrowser;\n");
  env_.writeRawFile(apps + "/term.desktop",
                    "[Desktop Entry]\nName=t\nCategories=System;TerminalEmulator;\n");
  for (const bool stored : {true, false}) {
    SCOPED_TRACE(stored ? "stored" : "refused");
    TempEnv env;
    SlowFavorites store;
    store.list = {"term.desktop", "web.desktop"};
    FavoritesArranger arranger(store, [apps] { return QStringList{apps}; });
    host_.arranges = &arranger;
    QStringList alerts;
    ControllerServices s = services();
    s.showAlert = [&](const QString& message, const QString&) { alerts.append(message); };
    AppController c(host_, s);
    c.refresh();

    c.sortByCategory();
    EXPECT_FALSE(c.batchUpdating());
    EXPECT_TRUE(alerts.isEmpty()) << "an answer that may come at once is not an alert yet";
    c.refresh();
    EXPECT_FALSE(c.model().canUndoSort()) << "nothing to undo while nothing has changed";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.isEmpty(); }, 5000));
    EXPECT_TRUE(alerts.first().contains("slow")) << alerts.first().toStdString();

    store.settle(stored);
    EXPECT_EQ(c.model().canUndoSort(), stored);
    EXPECT_EQ(alerts.size(), stored ? 1 : 2);
    EXPECT_EQ(store.list, stored ? QStringList({"web.desktop", "term.desktop"})
                                 : QStringList({"term.desktop", "web.desktop"}));
  }
}
