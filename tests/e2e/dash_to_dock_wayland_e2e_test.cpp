// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Kestrelle on GNOME's Wayland session, through XWayland: the shell headless with a virtual
// monitor, Kestrelle an X client of the XWayland server the shell starts, its lines above the
// dock at the root coordinates the accessibility bus tells. One shell for the suite; the scale
// tests start a larger one and run only when asked.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <cstdio>

#include "dash_to_dock_checks.h"
#include "gnome_rig.h"
#include "plank_rig.h"
#include "shots.h"

using namespace std::chrono_literals;

namespace {

class DashToDockWaylandE2E : public ::testing::Test, protected WithCoreApp {
 public:
  static void SetUpTestSuite() {
    if (!GnomeDesktop::available(&missing_, GnomeDesktop::Session::Wayland)) return;
    QElapsedTimer clock;
    clock.start();
    gnome_ = new GnomeDesktop(GnomeDesktop::defaultApps(), GnomeDesktop::Session::Wayland);
    if (!gnome_->ok()) return;
    if (!gnome_->startShell()) {
      // Some machines cannot run the shell headless (no render node, no software renderer):
      // the suite says why and skips rather than fail on the machine.
      headless_ = gnome_->shellLog();
      return;
    }
    std::printf(
        "GNOME Shell (Wayland, headless) with Dash-to-Dock started in %lld ms, XWayland "
        "on :%d\n",
        static_cast<long long>(clock.elapsed()), gnome_->desktop().display());
  }
  static void TearDownTestSuite() {
    delete gnome_;
    gnome_ = nullptr;
  }

 protected:
  void SetUp() override {
    if (!missing_.isEmpty())
      GTEST_SKIP() << "GNOME Shell with Dash-to-Dock and XWayland is not installed (missing: "
                   << missing_.toStdString() << "); scripts/setup.sh installs it";
    if (!headless_.isEmpty())
      GTEST_SKIP() << "GNOME Shell does not start headless here:\n" << headless_.toStdString();
    makeApp();
    ASSERT_TRUE(gnome_ && gnome_->ok()) << "no bus";
    ASSERT_TRUE(readyForTest(*gnome_, atRest));
  }
  void TearDown() override {
    if (gnome_) gnome_->stopKestrelle();
  }

  static bool atRest() {
    const std::vector<GnomeDesktop::Button> now = gnome_->buttons();
    return now.size() == std::size_t(GnomeDesktop::defaultApps().size() + 1) &&
           gnome_->dockRests(now, true, 48);
  }

  GnomeDesktop& gnome() { return *gnome_; }
  Desktop& d() { return gnome_->desktop(); }

  static inline GnomeDesktop* gnome_ = nullptr;
  static inline QString missing_;
  static inline QString headless_;
};

}  // namespace

// Kestrelle, started with no --dock on XWayland, finds Dash-to-Dock; its stored lines stand
// centred on the boundaries at the bottom and at the left, with large and small icons.
TEST_F(DashToDockWaylandE2E, StoredLinesStandOnTheBoundariesAtBottomAndLeft) {
  const QStringList ids = {"mail", "files"};
  gnome().startKestrelle(ids, /*nameTheDock=*/false);
  expectLinesOnBoundaries(gnome(), ids,
                          {{"BOTTOM", 48}, {"LEFT", 32}, {"BOTTOM", 32}, {"LEFT", 48}},
                          "dash-to-dock-wayland");
}

// A click on the zone after Web stores a line under Web's desktop file, the click given as the
// shell hears a user's (xdotool's would reach X windows past the shell). Under Wayland the zones,
// override-redirect windows above the dock, get the click, where on the X11 session the shell
// keeps it. Kestrelle does not hear Alt under Wayland: the X server hears the keyboard only while
// one of its windows has the focus, and Kestrelle's windows never take it (checked: no zones while
// Alt is held). So edit mode comes from a second launch with --edit, as a user's shortcut runs
// it, and the next such launch ends it; the row with Alt runs only when asked.
TEST_F(DashToDockWaylandE2E, AClickOnAZoneAddsALine) {
  struct Row {
    const char* how;
    bool alt;
  };
  for (const Row row : {Row{"kestrelle --edit", false}, Row{"Alt held", true}}) {
    SCOPED_TRACE(row.how);
    if (row.alt && qEnvironmentVariableIsEmpty("KESTRELLE_E2E_WAYLAND_ALT")) {
      std::printf(
          "skipped with Alt held: Kestrelle does not hear Alt under Wayland; "
          "KESTRELLE_E2E_WAYLAND_ALT=1 runs it\n");
      continue;
    }
    gnome().stopKestrelle();
    gnome().startKestrelle({"mail"}, true);
    QString why;
    ASSERT_TRUE(Desktop::waitFor([&] { return gnome().centredOnBoundaries({"mail"}, &why); }, 10s))
        << why.toStdString();
    const std::vector<GnomeDesktop::Button> now = gnome().buttons();
    ASSERT_GE(now.size(), 3u);
    if (!row.alt) {
      EXPECT_TRUE(d().visibleTitles("kestrelle-zone ").isEmpty());
      ASSERT_EQ(d().launchAppAgain(10000, {"--edit"}), 0);
      ASSERT_TRUE(
          Desktop::waitFor([&] { return d().visibleTitles("kestrelle-zone ").size() >= 3; }, 3s));
    }
    // The boundary between Web and Files, on the buttons' middle.
    const QPoint gap((now[1].frame.right() + 1 + now[2].frame.left()) / 2,
                     now[1].frame.center().y());
    std::unique_ptr<QProcess> gesture = gnome().startClick(gap, row.alt);
    const bool zonesShown =
        Desktop::waitFor([&] { return d().visibleTitles("kestrelle-zone ").size() >= 3; }, 3s);
    ASSERT_TRUE(gesture->waitForFinished(10000));
    ASSERT_EQ(gesture->exitCode(), 0) << "the shell's remote desktop service refused the input";
    EXPECT_TRUE(zonesShown);
    QStringList expected{gnome().desktopFile("mail"), gnome().desktopFile("web")};
    expected.sort();
    EXPECT_TRUE(Desktop::waitFor([&] { return gnome().storedLines() == expected; }, 3s))
        << gnome().storedLines().join(',').toStdString();
    EXPECT_TRUE(Desktop::waitFor(
        [&] {
          return gnome().centredOnBoundaries({"mail", "web"}, &why);
        },
        5s))
        << why.toStdString();
    if (!row.alt) {
      ASSERT_EQ(d().launchAppAgain(10000, {"--edit"}), 0);
      EXPECT_TRUE(
          Desktop::waitFor([&] { return d().visibleTitles("kestrelle-zone ").isEmpty(); }, 3s));
    }
    // Back to the line after Mail alone for the next row.
    gnome().stopKestrelle();
  }
}

// On the Wayland session, with GNOME's AppIndicator extension on before Kestrelle starts, each
// single click on its icon in the top bar (given as the shell hears a user's) opens or closes
// the panel: the extension's tray of embedded icons works for XWayland's windows too.
TEST_F(DashToDockWaylandE2E, WithAppIndicatorsEachSingleClickOpensOrClosesThePanel) {
  // Seen on GNOME 43: the shell's remote desktop drops every session whose first one comes after
  // the extension starts ("Object does not exist at path .../Session/u1"); one made before, a
  // click on the empty desktop, keeps it working.
  std::unique_ptr<QProcess> first = gnome().startClick(QPoint(720, 450), false);
  ASSERT_TRUE(first->waitForFinished(10000));
  ASSERT_TRUE(gnome().set("org.gnome.shell", "enabled-extensions",
                          "['dash-to-dock@micxgx.gmail.com', 'ubuntu-appindicators@ubuntu.com']"));
  QProcess names;
  names.setProcessEnvironment(gnome().environment());
  ASSERT_TRUE(Desktop::waitFor(
      [&] {
        names.start("gdbus",
                    {"call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                     "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner",
                     "org.kde.StatusNotifierWatcher"});
        names.waitForFinished(3000);
        return names.readAllStandardOutput().contains("true");
      },
      15s))
      << "the extension's watcher never came";
  gnome().startKestrelle({});
  std::optional<QRect> icon;
  const bool shown = Desktop::waitFor(
      [&] {
        for (const GnomeDesktop::Button& menu : gnome().topBarMenus())
          if (menu.name == "Kestrelle" && menu.frame.center().x() > 720) icon = menu.frame;
        return bool(icon);
      },
      15s);
  ASSERT_TRUE(shown) << "no Kestrelle icon in the top bar";
  for (const bool open : {true, false, true}) {
    SCOPED_TRACE(open ? "opening" : "closing");
    std::unique_ptr<QProcess> click = gnome().startClick(icon->center(), false);
    ASSERT_TRUE(click->waitForFinished(10000));
    ASSERT_EQ(click->exitCode(), 0) << "the shell's remote desktop service refused the input";
    EXPECT_TRUE(
        Desktop::waitFor([&] { return bool(d().windowGeometry("kestrelle-panel")) == open; }, 3s))
        << "one click did not " << (open ? "open" : "close") << " the panel";
  }
  gnome().stopKestrelle();
  ASSERT_TRUE(
      gnome().set("org.gnome.shell", "enabled-extensions", "['dash-to-dock@micxgx.gmail.com']"));
}

// A monitor of twice the pixels at scale 2: in the logical layout (the experimental feature
// 'scale-monitor-framebuffer') X windows are enlarged with the rest, in the physical one they
// are not, while the dock is. The lines stand on the boundaries in both, the coordinates of the
// accessibility bus and of XWayland's root being the same; screenshots of both for a person to
// look at their crispness. It starts a shell of its own size, so it runs only when asked.
TEST_F(DashToDockWaylandE2E, LinesStandOnTheBoundariesAtScaleTwo) {
  if (qEnvironmentVariableIsEmpty("KESTRELLE_E2E_GNOME_SCALES"))
    GTEST_SKIP() << "a second shell at 2880x1800; KESTRELLE_E2E_GNOME_SCALES=1 runs this";
  const QStringList ids = {"mail", "files"};
  gnome().stopShell();
  gnome().setMonitor(QSize(2880, 1800));
  ASSERT_TRUE(gnome().startShell()) << gnome().shellLog().toStdString();
  struct Row {
    const char* name;
    bool logical;
  };
  for (const Row row : {Row{"logical", true}, Row{"physical", false}}) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(gnome().setScale(2, row.logical)) << gnome().shellLog().toStdString();
    gnome().startKestrelle(ids);
    QString why;
    EXPECT_TRUE(Desktop::waitFor([&] { return gnome().centredOnBoundaries(ids, &why); }, 15s))
        << why.toStdString() << framesOf(gnome().buttons());
    saveShot(gnome().screenshot(),
             QStringLiteral("dash-to-dock-wayland-scale2-%1.png").arg(row.name));
    gnome().stopKestrelle();
  }
  // The suite's other tests start from the usual monitor.
  gnome().stopShell();
  gnome().setMonitor(QSize(1440, 900));
  ASSERT_TRUE(gnome().set("org.gnome.mutter", "experimental-features", "[]"));
  ASSERT_TRUE(gnome().startShell()) << gnome().shellLog().toStdString();
}

// Two monitors side by side with Dash-to-Dock's multi-monitor setting: a dock on each, and the
// stored line stands centred on the boundary after Mail on both. It starts a shell of its own
// with two monitors, and leaves the next test to start the one-monitor shell again.
TEST_F(DashToDockWaylandE2E, ADockOnEachMonitorHasTheLinesOnEach) {
  struct OneMonitorAfter {
    GnomeDesktop& gnome;
    ~OneMonitorAfter() {
      gnome.stopKestrelle();
      gnome.stopShell();
      gnome.setMonitorCount(1);
      gnome.setDock("multi-monitor", "false");
    }
  } after{gnome()};
  gnome().stopShell();
  gnome().setMonitorCount(2);
  ASSERT_TRUE(gnome().setDock("multi-monitor", "true"));
  ASSERT_TRUE(gnome().startShell()) << gnome().shellLog().toStdString();
  ASSERT_TRUE(docksShow(gnome(), 2));

  gnome().startKestrelle({"mail"}, true);
  std::string why;
  const bool placed = Desktop::waitFor([&] { return onEveryDock(gnome(), "mail", 2, &why); }, 10s);
  saveShot(gnome().screenshot(), "dash-to-dock-wayland-two-monitors.png");
  ASSERT_TRUE(placed) << why;

  // A click on the right-hand monitor's zone between Web and Files adds the line there, and it
  // shows on both docks.
  ASSERT_EQ(d().launchAppAgain(10000, {"--edit"}), 0);
  const std::vector<GnomeDesktop::Button> right = rightmostDock(gnome());
  ASSERT_GE(right.size(), 3u);
  ASSERT_TRUE(Desktop::waitFor(
      [&] {
        return std::size_t(d().visibleTitles("kestrelle-zone ").size()) >= 2 * (right.size() - 1);
      },
      3s));
  const QPoint gap((right[1].frame.right() + 1 + right[2].frame.left()) / 2,
                   right[1].frame.center().y());
  std::unique_ptr<QProcess> click = gnome().startClick(gap, false);
  ASSERT_TRUE(click->waitForFinished(10000));
  QStringList expected{gnome().desktopFile("mail"), gnome().desktopFile("web")};
  expected.sort();
  EXPECT_TRUE(Desktop::waitFor([&] { return gnome().storedLines() == expected; }, 3s))
      << gnome().storedLines().join(',').toStdString();
  EXPECT_TRUE(Desktop::waitFor([&] { return onEveryDock(gnome(), "web", 2, &why); }, 5s)) << why;
}
