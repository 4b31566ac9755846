// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The welcome window: its steps following the panel model, its buttons, Return and Done, the
// controller's showWelcome at launch and on request, and the demonstration's pictures and its
// repaints, which stop while the window is hidden.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "app/app_controller.h"
#include "fake_ax.h"
#include "panel/dock_model.h"
#include "panel/option_click_frame.h"
#include "panel/ui/option_click_demo.h"
#include "panel/ui/welcome_step.h"
#include "panel/ui/welcome_view.h"
#include "settings/prefs_store.h"
#include "temp_env.h"
#include "test_dock_host.h"

using namespace kestrelle;
using State = StepBadge::State;

namespace {

// The view alone on a model, with counters for the two callbacks it may call.
class WelcomeViewTest : public ::testing::Test {
 protected:
  WelcomeViewTest() {
    model_.setTrusted(false);
    model_.onOpenAccessibility = [this] { ++opened_; };
    model_.onSort = [this] { ++sorted_; };
  }
  DockModel model_;
  int opened_ = 0;
  int sorted_ = 0;
  int done_ = 0;
};

TEST_F(WelcomeViewTest, StepsFollowTheModelLive) {
  WelcomeView view(model_, [this] { ++done_; });
  view.show();
  struct Case {
    bool trusted;
    int lines;
    State s1, s2;
    bool openSettings, sortEnabled;
    double opacity2;
  };
  const Case cases[] = {
      {false, 0, State::Active, State::Idle, true, false, 0.5},  // first launch
      {true, 0, State::Done, State::Active, false, true, 1.0},   // access granted
      {true, 2, State::Done, State::Done, false, true, 1.0},     // a first line
      {false, 2, State::Active, State::Done, true, false, 1.0},  // access taken away
  };
  int heightWithButton = 0;
  for (const Case& c : cases) {
    // Through the model's own setters, as the refresh cycle changes it.
    model_.setTrusted(c.trusted);
    model_.setLineCount(c.lines);
    SCOPED_TRACE(testing::Message() << c.trusted << " " << c.lines);
    EXPECT_EQ(view.step(1)->badge()->state(), c.s1);
    EXPECT_EQ(view.step(2)->badge()->state(), c.s2);
    EXPECT_EQ(view.step(3)->badge()->state(), State::Idle);
    EXPECT_EQ(view.step(1)->opacity(), 1.0);
    EXPECT_EQ(view.step(2)->opacity(), c.opacity2);
    EXPECT_EQ(view.step(3)->opacity(), 0.5);
    EXPECT_EQ(view.openSettingsButton()->isVisible(), c.openSettings);
    EXPECT_EQ(view.sortButton()->isEnabled(), c.sortEnabled);
    EXPECT_EQ(view.step(1)->detail()->text(), c.trusted
                                                  ? "Kestrelle can see your Dock."
                                                  : "Kestrelle uses it only to see where your "
                                                    "Dock icons are. Turn on Kestrelle in the "
                                                    "list that opens.");
    // Every detail shows all its lines, wrapped inside the window's padding.
    for (int i = 1; i <= 3; ++i) {
      const DetailText* detail = view.step(i)->detail();
      EXPECT_EQ(detail->height(), detail->heightForWidth(detail->width())) << i;
      EXPECT_LE(detail->mapTo(&view, QPoint(detail->width(), 0)).x(), 460 - 24) << i;
    }
    EXPECT_GT(view.step(3)->detail()->height(), view.step(3)->title()->height())
        << "two lines at this width";
    // 460 wide, and exactly as tall as the content: shorter without the button.
    EXPECT_EQ(view.width(), 460);
    EXPECT_EQ(view.minimumSize(), view.maximumSize());
    if (c.openSettings) heightWithButton = view.height();
    if (!c.openSettings) {
      EXPECT_LT(view.height(), heightWithButton);
    }
  }
  // The badges' colours: the accent for the step to do, green once done, a faint grey else.
  const QColor green(52, 199, 89);
  EXPECT_EQ(view.step(1)->badge()->fill(), view.palette().color(QPalette::Highlight));
  EXPECT_EQ(view.step(2)->badge()->fill(), green);
  EXPECT_NEAR(view.step(3)->badge()->fill().alphaF(), 0.5 * 0.35, 0.01);
  model_.setTrusted(true);
  EXPECT_EQ(view.step(1)->badge()->fill(), green);
  EXPECT_EQ(done_, 0);
}

TEST_F(WelcomeViewTest, ButtonsReachTheModelsCallbacksAndReturnIsDone) {
  WelcomeView view(model_, [this] { ++done_; });
  view.show();
  EXPECT_EQ(view.sortButton()->toolTip(),
            "Groups your apps by category and puts a line between groups. The Dock restarts. "
            "Undo is in the menu bar panel.");
  EXPECT_EQ(view.sortButton()->text(), "Or sort the Dock by category");
  EXPECT_FALSE(view.sortButton()->icon().isNull());
  EXPECT_TRUE(view.doneButton()->isDefault());

  QTest::mouseClick(view.sortButton(), Qt::LeftButton);
  EXPECT_EQ(sorted_, 0) << "no sorting without access";
  QTest::mouseClick(view.openSettingsButton(), Qt::LeftButton);
  EXPECT_EQ(opened_, 1);

  model_.setTrusted(true);
  QTest::mouseClick(view.sortButton(), Qt::LeftButton);
  EXPECT_EQ(sorted_, 1);

  // Return means Done even where another button has the focus.
  model_.setTrusted(false);
  view.openSettingsButton()->setFocus();
  QTest::keyClick(view.openSettingsButton(), Qt::Key_Return);
  QTest::keyClick(&view, Qt::Key_Enter);
  EXPECT_EQ(done_, 2);
  EXPECT_EQ(opened_, 1);
  QTest::mouseClick(view.doneButton(), Qt::LeftButton);
  EXPECT_EQ(done_, 3);
}

// The demonstration at one moment, as drawn on screen.
QImage demoAt(double seconds, double opacity = 1.0) {
  OptionClickDemo demo;
  demo.setClock([seconds] { return seconds; });
  demo.setOpacity(opacity);
  return demo.grab().toImage();
}

TEST(OptionClickDemoPicture, ShowsTheKeyTheDotTheLineAndTheFade) {
  namespace L = OptionClick::Layout;
  // The dot's centre, and a point on the line well above the cursor's tip.
  const QPoint dot = L::gapCentre().toPoint();
  const QPoint line = dot - QPoint(0, 14);
  // Inside the key cap, clear of its two labels.
  const QPoint key = (L::keyCap(true).topLeft() + QPointF(5, 20)).toPoint();
  const QPalette palette = QGuiApplication::palette();
  const QColor accent = palette.color(QPalette::Highlight);
  const QColor base = palette.color(QPalette::Base);
  const int strip = 23;  // the strip's white level, 0.09

  struct Case {
    double t;
    QColor key;
    int dot, line;  // red channel; -1 where the cursor covers the point
  };
  const Case cases[] = {
      {0.2, base, strip, strip},                          // nothing held yet
      {1.15, accent, qRound(strip + 0.85 * 232), strip},  // held: the dot
      {1.65, accent, -1, 255},                            // clicked: the line
      {3.8, base, -1, qRound(strip + 0.5 * 232)},         // released, the line half faded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const QImage shot = demoAt(c.t);
    ASSERT_EQ(shot.size(), QSize(202, 52));
    EXPECT_EQ(shot.pixelColor(key).rgb(), c.key.rgb());
    if (c.dot >= 0) {
      EXPECT_NEAR(shot.pixelColor(dot).red(), c.dot, 2);
    }
    EXPECT_NEAR(shot.pixelColor(line).red(), c.line, 2);
  }
  // Pressed: the cap sits lower, so the row of its top outline is bare.
  const int capTop = int(L::keyCap(false).top());
  EXPECT_NE(demoAt(0.2).pixelColor(20, capTop), demoAt(1.65).pixelColor(20, capTop));

  // Dimmed as one picture: the line is not seen through to the strip beneath it.
  const int window = palette.color(QPalette::Window).red();
  const QImage dim = demoAt(1.65, 0.5);
  EXPECT_NEAR(dim.pixelColor(line).red(), (window + 255) / 2, 2);
  EXPECT_NEAR(dim.pixelColor(100, 3).red(), (window + strip) / 2, 2);
}

TEST(OptionClickDemoTimer, RepaintsAtThirtyFramesOnlyWhileShown) {
  DockModel model;
  WelcomeView view(model, [] {});
  OptionClickDemo* demo = view.demo();
  // A clock in the middle of the cursor's glide, moving on with every reading.
  double now = 0.9;
  demo->setClock([&now] { return now += 0.004; });
  EXPECT_FALSE(demo->animating()) << "never shown";

  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  EXPECT_TRUE(demo->animating());
  const quint64 before = demo->paintCount();
  QTest::qWait(330);
  EXPECT_GT(demo->paintCount(), before + 2);
  // About ten frames at 30 a second; the display's 60 would paint twenty.
  EXPECT_LE(demo->paintCount(), before + 14);

  view.hide();
  EXPECT_FALSE(demo->animating());
  const quint64 hidden = demo->paintCount();
  now = 0.9;
  QTest::qWait(150);
  EXPECT_EQ(demo->paintCount(), hidden);

  view.show();
  EXPECT_TRUE(demo->animating());
  view.close();
  EXPECT_FALSE(demo->animating()) << "closing only hides, and hidden means still";
}

// The controller with an empty Dock held in memory.
class WelcomeControllerTest : public ::testing::Test {
 protected:
  WelcomeControllerTest() { ax_.buildDock(); }
  ControllerServices services() {
    return {.mainHeight = [] { return 900.0; },
            .primaryOrigin = [] { return QPointF(); },
            .modifiers = [] { return Qt::KeyboardModifiers(); },
            .openUrl = [](const QUrl&) { return true; },
            .promptForTrust = [] {},
            .showAlert = [](const QString&, const QString&) {}};
  }
  static bool shownBefore() { return Preferences::standard().boolForKey("welcomeShown"); }

  TempEnv env_;
  FakeAxClient ax_;
  TestDockHost host_{ax_, [this] { return trusted_; }};
  bool trusted_ = false;
};

TEST_F(WelcomeControllerTest, ShownAtLaunchUnlessTrustedAndShownBefore) {
  struct Case {
    bool trusted, shownBefore, shows;
  };
  const Case cases[] = {
      {false, false, true}, {false, true, true}, {true, false, true}, {true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.trusted << " " << c.shownBefore);
    Preferences::standard().setBool("welcomeShown", c.shownBefore);
    trusted_ = c.trusted;
    AppController controller(host_, services());
    controller.applicationDidFinishLaunching();
    QWidget* window = controller.welcomeWindow();
    EXPECT_EQ(window && window->isVisible(), c.shows);
    EXPECT_EQ(shownBefore(), c.shownBefore || c.shows);
  }
}

TEST_F(WelcomeControllerTest, OneWindowThatClosingHidesAndThatFollowsTheRefresh) {
  AppController c(host_, services());
  c.refresh();
  EXPECT_EQ(c.welcomeWindow(), nullptr);
  c.showWelcome();
  QWidget* window = c.welcomeWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(shownBefore());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "Kestrelle");
  EXPECT_EQ(window->width(), 460);
  EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "not resizable";
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE((window->geometry().center() - screen.center()).manhattanLength(), 1);

  auto* view = qobject_cast<WelcomeView*>(window);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->step(1)->badge()->state(), State::Active);
  // Access granted while the window is open: the next refresh completes step 1.
  trusted_ = true;
  c.refresh();
  EXPECT_EQ(view->step(1)->badge()->state(), State::Done);
  EXPECT_EQ(view->step(2)->badge()->state(), State::Active);
  EXPECT_TRUE(window->isVisible());

  QTest::keyClick(window, Qt::Key_Return);
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(view->demo()->animating());

  // Shown again: the same window, with the state as it is now.
  Preferences::standard().setBool("welcomeShown", false);
  Preferences::standard().setObject(kDefaultsKey, QStringList{"/Applications/Mail.app"});
  c.refresh();
  c.showWelcome();
  EXPECT_EQ(c.welcomeWindow(), window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(shownBefore());
  EXPECT_EQ(view->step(2)->badge()->state(), State::Done);
  QTest::mouseClick(view->doneButton(), Qt::LeftButton);
  EXPECT_FALSE(window->isVisible());
}

// The grant is asked for in the host's words: the welcome window's first step, and the prompt
// that its button opens.
TEST_F(WelcomeControllerTest, TheAccessStepAndPromptReadAsTheDockHostWordsThem) {
  host_.prompt = DockAccess::Prompt{.title = "Turn On Assistive Technologies",
                                    .text = "The desktop's accessibility bus is off.",
                                    .informative = "Kestrelle reads the Dock through it."};
  host_.welcome = {.stepTitle = "Turn on accessibility", .stepDetail = "Switch the bus on."};
  ControllerServices s = services();
  s.promptForTrust = {};
  AppController c(host_, s);
  c.refresh();
  c.showWelcome();
  auto* view = qobject_cast<WelcomeView*>(c.welcomeWindow());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->step(1)->title()->text(), "Turn on accessibility");
  EXPECT_EQ(view->step(1)->detail()->text(), "Switch the bus on.");

  c.openAccessibility();
  QMessageBox* prompt = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) prompt = box;
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->windowTitle(), "Turn On Assistive Technologies");
  EXPECT_EQ(prompt->text(), "The desktop's accessibility bus is off.");
  EXPECT_EQ(prompt->informativeText(), "Kestrelle reads the Dock through it.");
}

}  // namespace
