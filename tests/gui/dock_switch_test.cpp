// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Docks that come and go while Kestrelle runs: the follower's choice as its hosts' watchers tell
// of changes, and the controller handed another Dock, or none, with everything that depends on
// the Dock following it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "app/app_controller.h"
#include "fake_ax.h"
#include "overlay/ui/line_window.h"
#include "panel/panel_texts.h"
#include "panel/ui/panel_view.h"
#include "panel/ui/welcome_step.h"
#include "panel/ui/welcome_view.h"
#include "platform/dock_follower.h"
#include "settings/prefs_store.h"
#include "temp_env.h"
#include "test_dock_host.h"

using namespace kestrelle;
using namespace std::chrono_literals;

namespace {

const QString kMail = QStringLiteral("/Applications/Mail.app");

ControllerServices services(QList<QUrl>* opened, int* prompts) {
  return {.mainHeight = [] { return 900.0; },
          .primaryOrigin = [] { return QPointF(); },
          .modifiers = [] { return Qt::KeyboardModifiers(); },
          .openUrl =
              [opened](const QUrl& url) {
                opened->append(url);
                return true;
              },
          .promptForTrust = [prompts] { ++*prompts; },
          .showAlert = [](const QString&, const QString&) {}};
}

int shownLines(AppController& c) {
  int n = 0;
  for (const auto& [key, window] : c.lineWindows())
    if (window->isVisible()) ++n;
  return n;
}

class DockSwitchTest : public ::testing::Test {
 protected:
  DockSwitchTest() {
    first_.showBottomDock({"Finder", "Mail", "Safari", "Trash"});
    second_.showBottomDock({"Finder", "Mail", "Notes", "Trash"}, 48, 200);
    Preferences::standard().setObject(kDefaultsKey, QStringList{kMail});
  }
  TempEnv env_;
  FakeAxClient first_;
  FakeAxClient second_;
  TestDockHost trustedHost_{first_, [] { return true; }};
  TestDockHost untrustedHost_{second_, [] { return false; }};
  std::unique_ptr<DockHost> none_ = makeNoDockHost();
  QList<QUrl> opened_;
  int prompts_ = 0;
};

// No Dock at first, then one, then another that needs a grant, then none again: the lines, the
// panel and the welcome window follow each, and with no Dock nothing is asked for.
TEST_F(DockSwitchTest, LinesPanelAndWelcomeFollowTheDockInUse) {
  AppController c(*none_, services(&opened_, &prompts_));
  c.applicationDidFinishLaunching();
  c.showPanel();
  auto* welcome = qobject_cast<WelcomeView*>(c.welcomeWindow());
  ASSERT_NE(welcome, nullptr) << "a first launch greets the user, Dock or not";
  PanelView* panel = c.panel();
  ASSERT_NE(panel, nullptr);

  struct Stage {
    const char* what;
    DockHost* host;
    int lines;
    QString count;
    bool noDock, access, trustedPart;
    QString step1;
    bool openSettings, sortEnabled;
  };
  const QString noDockCount = QString::fromUtf8(PanelTexts::noDockCount);
  const QString startDock = QString::fromUtf8(PanelTexts::startDock);
  const QString canSee = QStringLiteral("Kestrelle can see your Dock.");
  const QString grant = Welcome::AccessTexts().stepDetail;
  const Stage stages[] = {
      {"no Dock", none_.get(), 0, noDockCount, true, false, false, startDock, false, false},
      {"a trusted Dock", &trustedHost_, 1, "1 line", false, false, true, canSee, false, true},
      {"a Dock that needs a grant", &untrustedHost_, 0, "1 line", false, true, false, grant, true,
       false},
      {"the trusted Dock again", &trustedHost_, 1, "1 line", false, false, true, canSee, false,
       true},
      {"no Dock again", none_.get(), 0, noDockCount, true, false, false, startDock, false, false},
  };
  for (const Stage& s : stages) {
    SCOPED_TRACE(s.what);
    c.setHost(*s.host);
    EXPECT_EQ(&c.host(), s.host);
    EXPECT_EQ(shownLines(c), s.lines);
    EXPECT_EQ(c.items().empty(), s.host != &trustedHost_) << "items of another Dock kept";
    EXPECT_EQ(panel->lineCountLabel()->text(), s.count);
    EXPECT_EQ(panel->noDockPart()->isVisibleTo(panel), s.noDock);
    EXPECT_EQ(panel->accessButton()->isVisibleTo(panel), s.access);
    EXPECT_EQ(panel->sortButton()->isVisibleTo(panel), s.trustedPart);
    EXPECT_EQ(welcome->step(1)->detail()->text(), s.step1);
    EXPECT_EQ(welcome->openSettingsButton()->isVisibleTo(welcome), s.openSettings);
    EXPECT_EQ(welcome->sortButton()->isEnabled(), s.sortEnabled);
  }

  // With no Dock there is nothing to grant: neither a prompt nor the settings of another system.
  c.openAccessibility();
  EXPECT_EQ(prompts_, 0);
  EXPECT_TRUE(opened_.isEmpty());
  // A Dock gone: its changes reach nobody any more.
  emit trustedHost_.changed();
  EXPECT_EQ(shownLines(c), 0);
}

// A later launch with no Dock greets nobody (at login Kestrelle may start before the Dock); the
// Dock that comes does, where it would have at launch: when its access is missing.
TEST_F(DockSwitchTest, ALaunchWithoutADockGreetsWhenOneComesThatNeedsAccess) {
  for (TestDockHost* host : {&untrustedHost_, &trustedHost_}) {
    const bool trusted = host == &trustedHost_;
    SCOPED_TRACE(trusted ? "trusted" : "untrusted");
    Preferences::standard().setBool("welcomeShown", true);
    AppController c(*none_, services(&opened_, &prompts_));
    c.applicationDidFinishLaunching();
    EXPECT_EQ(c.welcomeWindow(), nullptr);
    c.setHost(*host);
    EXPECT_EQ(c.welcomeWindow() && c.welcomeWindow()->isVisible(), !trusted);
  }
}

// A host that learns of access after the launch (as Plasma's, from plasmashell's environment):
// nobody is greeted while it is not known, and once it is, the welcome comes only where it is
// missing.
TEST_F(DockSwitchTest, ALaunchBeforeAccessIsKnownGreetsOnlyOnceItIsKnownMissing) {
  for (const bool given : {true, false}) {
    SCOPED_TRACE(given ? "given" : "missing");
    Preferences::standard().setBool("welcomeShown", true);
    bool known = false;
    TestDockHost host(first_, [&] { return known && given; });
    host.known = [&] { return known; };
    AppController c(host, services(&opened_, &prompts_));
    c.applicationDidFinishLaunching();
    EXPECT_FALSE(c.welcomeWindow() && c.welcomeWindow()->isVisible());
    known = true;
    emit host.changed();
    EXPECT_EQ(c.welcomeWindow() && c.welcomeWindow()->isVisible(), !given);
  }
}

// A host the test can count: made and destroyed.
struct Counted {
  int made = 0;
  int alive = 0;
  int mostAlive = 0;
};

class CountedHost : public TestDockHost {
 public:
  CountedHost(FakeAxClient& ax, Counted& count) : TestDockHost(ax), count_(count) {
    ++count_.made;
    count_.mostAlive = std::max(count_.mostAlive, ++count_.alive);
  }
  ~CountedHost() override { --count_.alive; }

 private:
  Counted& count_;
};

// The follower asks its hosts again only when a watcher tells, gathers a burst of signs into one
// look, keeps a Dock that is briefly away, and never holds two hosts at once.
TEST(DockFollower, ChoosesAgainWhenAWatcherTellsAndGivesAGoneDockAMoment) {
  FakeAxClient ax;
  bool present[2] = {false, false};
  int asked[2] = {0, 0};
  std::function<void()> tell[2];
  Counted counts[2];
  std::vector<DockHostEntry> hosts;
  for (int i = 0; i < 2; ++i)
    hosts.push_back({.name = QStringLiteral("dock%1").arg(i),
                     .present =
                         [&, i] {
                           ++asked[i];
                           return present[i];
                         },
                     .watch =
                         [&, i](std::function<void()> maybe) {
                           tell[i] = std::move(maybe);
                           return std::make_unique<QObject>();
                         },
                     .make = [&, i]() -> std::unique_ptr<DockHost> {
                       return std::make_unique<CountedHost>(ax, counts[i]);
                     }});
  DockFollower follower(hosts, 300ms);
  int changed = 0;
  QObject::connect(&follower, &DockFollower::hostChanged, [&changed] { ++changed; });
  EXPECT_FALSE(follower.host().traits().isDock);
  EXPECT_EQ(follower.entry(), nullptr);

  // Nothing told, nothing asked.
  const int before = asked[0] + asked[1];
  QTest::qWait(400);
  EXPECT_EQ(asked[0] + asked[1], before) << "asked without a sign";

  // The second Dock starts; a burst of signs is one look.
  present[1] = true;
  for (int i = 0; i < 5; ++i) tell[1]();
  QTRY_VERIFY_WITH_TIMEOUT(follower.host().traits().isDock, 1000);
  EXPECT_EQ(asked[1], 2) << "one look for the burst";
  EXPECT_EQ(follower.entry()->name, "dock1");
  EXPECT_EQ(counts[1].made, 1);

  // It quits and comes back within the grace: kept, never made again.
  present[1] = false;
  tell[1]();
  QTest::qWait(150);
  EXPECT_TRUE(follower.host().traits().isDock);
  present[1] = true;
  tell[1]();
  QTest::qWait(400);
  EXPECT_EQ(follower.entry()->name, "dock1");
  EXPECT_EQ(counts[1].made, 1);

  // It quits for good: after the grace, none; then the first Dock comes.
  present[1] = false;
  tell[1]();
  QTRY_VERIFY_WITH_TIMEOUT(!follower.host().traits().isDock, 1000);
  EXPECT_EQ(counts[1].alive, 0);
  present[0] = true;
  tell[0]();
  QTRY_COMPARE_WITH_TIMEOUT(follower.entry() ? follower.entry()->name : QString(), "dock0", 1000);

  // A later Dock beside the one in use changes nothing.
  present[1] = true;
  tell[1]();
  QTest::qWait(200);
  EXPECT_EQ(follower.entry()->name, "dock0");
  // The old host always went before the next was made.
  for (const Counted& c : counts) EXPECT_LE(c.mostAlive, 1);
  EXPECT_EQ(counts[0].alive + counts[1].alive, 1);
  // Each switch told once: to dock1, to none, to dock0.
  EXPECT_EQ(changed, 3);
}

}  // namespace
