// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Kestrelle on the real GNOME Shell with Dash-to-Dock, on a private Xvfb and private buses: lines
// centred on the dock's boundaries at every edge and size, following a rewrite of the favourites,
// added with Alt and a click, leaving with the dock as it slides away and back with it, back after
// the shell restarts; sorting the favourites and undoing it. The shell takes seconds of a core to
// start, so the suite's tests share one, each starting from the same settings and its own
// Kestrelle.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <memory>
#include <ranges>

#include "accessible_checks.h"
#include "dash_to_dock_checks.h"
#include "gnome_rig.h"
#include "plank_rig.h"
#include "settings/paths.h"
#include "shots.h"

using namespace std::chrono_literals;

namespace {

// A left-button drag, in steps the zones follow.
void drag(Desktop& d, QPoint from, QPoint to) {
  QStringList steps = {"mousemove",
                       QString::number(from.x()),
                       QString::number(from.y()),
                       "sleep",
                       "0.3",
                       "mousedown",
                       "1"};
  for (int i = 1; i <= 4; ++i) {
    const QPoint at = from + (to - from) * i / 4;
    steps << "sleep"
          << "0.1"
          << "mousemove" << QString::number(at.x()) << QString::number(at.y());
  }
  steps << "sleep"
        << "0.2"
        << "mouseup"
        << "1";
  d.xdotool(steps);
}

void click(Desktop& d, QPoint at) {
  d.xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.1", "click",
             "1"});
}

// Six apps of four kinds in mixed order, and the order the sort by category gives them.
const QList<std::pair<GnomeDesktop::App, QString>>& sortApps() {
  static const QList<std::pair<GnomeDesktop::App, QString>> apps = {
      {{"console", "Console"}, "System;TerminalEmulator;"},
      {{"browser", "Browser"}, "Network;WebBrowser;"},
      {{"email", "Email"}, "GTK;Network;Email;"},
      {{"game", "Game"}, "Game;ArcadeGame;"},
      {{"chrome", "Chrome"}, "Network;WebBrowser;"},
      {{"chat", "Chat"}, "Network;InstantMessaging;"}};
  return apps;
}

class DashToDockE2E : public ::testing::Test, protected WithCoreApp {
 public:
  static void SetUpTestSuite() {
    if (!GnomeDesktop::available(&missing_)) return;
    QElapsedTimer clock;
    clock.start();
    gnome_ = new GnomeDesktop();
    if (!gnome_->ok()) return;
    // Apps a test pins later, installed before the shell starts: a desktop entry written while
    // it runs reaches its list of apps only seconds later.
    gnome_->addApp({"maps", "Maps"}, "Utility;");
    for (const auto& [app, categories] : sortApps()) gnome_->addApp(app, categories);
    if (!gnome_->startShell()) {
      // Each test tries once more; what the shell said the first time would be lost.
      std::printf("GNOME Shell did not come up; its log ends:\n%s\n",
                  qPrintable(gnome_->shellLog()));
      return;
    }
    std::printf(
        "GNOME Shell with Dash-to-Dock started in %lld ms (dock on the accessibility bus)\n",
        static_cast<long long>(clock.elapsed()));
  }
  static void TearDownTestSuite() {
    delete gnome_;
    gnome_ = nullptr;
  }

 protected:
  void SetUp() override {
    if (!missing_.isEmpty())
      GTEST_SKIP() << "GNOME Shell with Dash-to-Dock is not installed (missing: "
                   << missing_.toStdString() << "); scripts/setup.sh installs it";
    makeApp();
    ASSERT_TRUE(gnome_ && gnome_->ok()) << "no display or no bus";
    // A test that failed may have left the shell stopped or the dock elsewhere.
    ASSERT_TRUE(readyForTest(*gnome_, atRest));
  }
  void TearDown() override {
    if (gnome_) gnome_->stopKestrelle();
  }

  static bool atRest() { return dockAtRest(*gnome_); }

  GnomeDesktop& gnome() { return *gnome_; }
  Desktop& d() { return gnome_->desktop(); }
  bool centred(const QStringList& ids, std::chrono::milliseconds timeout, QString* why) {
    return Desktop::waitFor([&] { return gnome_->centredOnBoundaries(ids, why); }, timeout);
  }

  static inline GnomeDesktop* gnome_ = nullptr;
  static inline QString missing_;
};

}  // namespace

// Kestrelle started with no --dock finds Dash-to-Dock by itself; its stored lines stand centred
// on the boundaries after their apps at the bottom and at the left, at two icon sizes each.
TEST_F(DashToDockE2E, StoredLinesStandOnTheBoundariesAtEveryEdgeAndSize) {
  const QStringList ids = {"mail", "files"};
  gnome().startKestrelle(ids, /*nameTheDock=*/false);
  expectLinesOnBoundaries(
      gnome(), ids, {{"BOTTOM", 48}, {"BOTTOM", 32}, {"LEFT", 32}, {"LEFT", 48}}, "dash-to-dock");
}

// A favourite pinned in front (favorite-apps rewritten, as GNOME's own "Pin to Dash" does) moves
// every icon along; the lines follow their apps.
TEST_F(DashToDockE2E, LinesFollowTheirAppsWhenAFavouriteIsPinned) {
  const QStringList ids = {"mail", "files"};
  gnome().startKestrelle(ids);
  QString why;
  ASSERT_TRUE(centred(ids, 10s, &why)) << why.toStdString();
  const std::optional<QRect> before =
      d().windowGeometry("kestrelle-line " + gnome().desktopFile("mail"));
  ASSERT_TRUE(before);

  QStringList favourites = gnome().favorites();
  favourites.prepend("maps.desktop");
  ASSERT_TRUE(gnome().setFavorites(favourites));
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(Desktop::waitFor(
      [&] {
        const std::vector<GnomeDesktop::Button> now = gnome().buttons();
        return !now.empty() && now.front().name == "Maps";
      },
      10s))
      << framesOf(gnome().buttons());
  const qint64 shownMs = clock.elapsed();
  EXPECT_TRUE(Desktop::waitFor(
      [&] {
        const std::optional<QRect> line =
            d().windowGeometry("kestrelle-line " + gnome().desktopFile("mail"));
        return line && line->x() != before->x() && gnome().centredOnBoundaries(ids, &why);
      },
      5s))
      << "the lines did not follow the pinned favourite: " << why.toStdString()
      << framesOf(gnome().buttons());
  std::printf(
      "a pinned favourite: the dock's buttons moved after %lld ms, the lines after %lld ms\n",
      static_cast<long long>(shownMs), static_cast<long long>(clock.elapsed()));
  saveShot(gnome().screenshot(), "dash-to-dock-pinned.png");
}

// Alt shows a zone on every boundary; a click on the one after Web stores a line under Web's
// desktop file.
TEST_F(DashToDockE2E, AltAndAClickAddALineUnderTheDesktopFile) {
  // GNOME Shell's stage takes the pointer over the dock: no X window there hears a click of its
  // own, and Kestrelle holds Alt's clicks for its zones while Alt is down.
  gnome().startKestrelle({"mail"});
  QString why;
  ASSERT_TRUE(centred({"mail"}, 10s, &why)) << why.toStdString();
  const QString web = gnome().desktopFile("web");
  d().xdotool({"mousemove", "100", "100", "keydown", "alt"});
  const bool zonesShown =
      Desktop::waitFor([&] { return d().visibleTitles("kestrelle-zone ").size() >= 3; }, 5s);
  const std::optional<QRect> zone = d().windowGeometry("kestrelle-zone " + web);
  // The zone hears no entering of the pointer there either: it previews its line all the same.
  bool previewed = false;
  if (zone) {
    QThread::msleep(300);
    const QImage away = gnome().screenshot().copy(*zone);
    d().xdotool(
        {"mousemove", QString::number(zone->center().x()), QString::number(zone->center().y())});
    previewed = Desktop::waitFor([&] { return gnome().screenshot().copy(*zone) != away; }, 2s);
    d().xdotool({"mousedown", "1", "sleep", "0.2", "mouseup", "1"});
  }
  saveShot(gnome().screenshot(), "dash-to-dock-alt.png");
  std::string windows;
  for (const Desktop::Window& w : d().visibleWindows())
    windows += QStringLiteral("\n  %1 at %2,%3 %4x%5")
                   .arg(w.title)
                   .arg(w.geometry.x())
                   .arg(w.geometry.y())
                   .arg(w.geometry.width())
                   .arg(w.geometry.height())
                   .toStdString();
  d().xdotool({"keyup", "alt"});
  ASSERT_TRUE(zonesShown) << "Alt showed no zones";
  ASSERT_TRUE(zone) << "no zone after Web";
  EXPECT_TRUE(previewed) << "the zone under the pointer showed no preview of its line";
  QStringList expected{gnome().desktopFile("mail"), web};
  expected.sort();
  EXPECT_TRUE(Desktop::waitFor([&] { return gnome().storedLines() == expected; }, 5s))
      << "the click added no line: " << gnome().storedLines().join(',').toStdString() << windows;
  EXPECT_TRUE(centred({"mail", "web"}, 5s, &why)) << why.toStdString();
  // The click was Kestrelle's alone: the buttons on either side of the zone launched nothing.
  EXPECT_FALSE(gnome().launched("web") || gnome().launched("files"));
}

// With Alt held over the dock, a drag moves a line to another gap and a drag far off removes it, a
// right-click opens the line's menu, and the shell acts on none of them; an Alt-click beside the
// zones still goes on to the dock, which launches the app under it.
TEST_F(DashToDockE2E, AltDragsAndTheLineMenuOverTheDockWhileOtherAltClicksGoOn) {
  gnome().startKestrelle({"mail"});
  QString why;
  ASSERT_TRUE(centred({"mail"}, 10s, &why)) << why.toStdString();
  gnome().forgetLaunches();
  const QString mail = gnome().desktopFile("mail");
  const QString files = gnome().desktopFile("files");
  auto zonesShown = [&] {
    return Desktop::waitFor([&] { return d().visibleTitles("kestrelle-zone ").size() >= 3; }, 5s);
  };
  d().xdotool({"keydown", "alt"});
  ASSERT_TRUE(zonesShown()) << "Alt showed no zones";
  const std::optional<QRect> from = d().windowGeometry("kestrelle-zone " + mail);
  const std::optional<QRect> to = d().windowGeometry("kestrelle-zone " + files);
  ASSERT_TRUE(from && to) << "no zones after Mail and Files";

  drag(d(), from->center(), to->center());
  EXPECT_TRUE(Desktop::waitFor([&] { return gnome().storedLines() == QStringList{files}; }, 5s))
      << "the drag did not move the line: " << gnome().storedLines().join(',').toStdString();

  d().xdotool({"mousemove", QString::number(to->center().x()), QString::number(to->center().y()),
               "sleep", "0.3", "click", "3"});
  EXPECT_TRUE(Desktop::waitFor(
      [&] { return d().visibleTitles("kestrelle-menu ").contains("kestrelle-menu " + files); }, 5s))
      << "no line menu";
  d().xdotool({"keyup", "alt", "sleep", "0.2", "key", "Escape"});
  EXPECT_TRUE(Desktop::waitFor([&] { return d().visibleTitles("kestrelle-menu ").isEmpty(); }, 5s));

  d().xdotool({"keydown", "alt"});
  ASSERT_TRUE(zonesShown());
  drag(d(), to->center(), to->center() - QPoint(0, 400));
  EXPECT_TRUE(Desktop::waitFor([&] { return gnome().storedLines().isEmpty(); }, 5s))
      << "the drag off the dock kept the line: " << gnome().storedLines().join(',').toStdString();
  for (const QString& id :
       GnomeDesktop::defaultApps() | std::views::transform(&GnomeDesktop::App::id))
    EXPECT_FALSE(gnome().launched(id)) << id.toStdString() << " launched under a zone";

  QPoint term;
  for (const GnomeDesktop::Button& b : gnome().buttons()) {
    if (b.name == gnome().nameOf("term")) term = b.frame.center();
  }
  ASSERT_FALSE(term.isNull()) << "no Term button:" << framesOf(gnome().buttons());
  click(d(), term);
  d().xdotool({"keyup", "alt"});
  EXPECT_TRUE(Desktop::waitFor([&] { return gnome().launched("term"); }, 10s))
      << "an Alt-click on the dock's button did not reach the dock";
  EXPECT_TRUE(gnome().storedLines().isEmpty());
}

// Edit mode held on by a second launch with --edit, with no key held: a plain click on the zone
// after Web adds its line (the shell launches nothing under it), and once --edit again has ended
// it, a plain click on a dock's button reaches the dock.
TEST_F(DashToDockE2E, EditFromASecondLaunchTakesPlainClicksOverTheDockUntilItEnds) {
  gnome().startKestrelle({"mail"});
  QString why;
  ASSERT_TRUE(centred({"mail"}, 10s, &why)) << why.toStdString();
  gnome().forgetLaunches();
  const QString web = gnome().desktopFile("web");
  ASSERT_EQ(d().launchAppAgain(10000, {"--edit"}), 0);
  ASSERT_TRUE(
      Desktop::waitFor([&] { return d().visibleTitles("kestrelle-zone ").size() >= 3; }, 5s))
      << "--edit showed no zones";
  const std::optional<QRect> zone = d().windowGeometry("kestrelle-zone " + web);
  ASSERT_TRUE(zone) << "no zone after Web";
  click(d(), zone->center());
  QStringList expected{gnome().desktopFile("mail"), web};
  expected.sort();
  EXPECT_TRUE(Desktop::waitFor([&] { return gnome().storedLines() == expected; }, 5s))
      << "the click added no line: " << gnome().storedLines().join(',').toStdString();
  EXPECT_FALSE(gnome().launched("web") || gnome().launched("files"));

  ASSERT_EQ(d().launchAppAgain(10000, {"--edit"}), 0);
  EXPECT_TRUE(Desktop::waitFor([&] { return d().visibleTitles("kestrelle-zone ").isEmpty(); }, 5s));
  QPoint term;
  for (const GnomeDesktop::Button& b : gnome().buttons()) {
    if (b.name == gnome().nameOf("term")) term = b.frame.center();
  }
  ASSERT_FALSE(term.isNull()) << "no Term button:" << framesOf(gnome().buttons());
  click(d(), term);
  EXPECT_TRUE(Desktop::waitFor([&] { return gnome().launched("term"); }, 10s))
      << "a click on the dock's button did not reach the dock";
  EXPECT_EQ(gnome().storedLines().join(QLatin1Char(',')), expected.join(QLatin1Char(',')));
}

// Where GNOME shows tray icons (the AppIndicator extension, as Ubuntu has it on), the status item
// is one, in the top bar, and a click on it opens the panel beside it, under the bar and wholly on
// the screen; Kestrelle shows no button of its own, also when the tray came after it.
TEST_F(DashToDockE2E, WithAppIndicatorsTheStatusItemIsATrayIconInTheTopBar) {
  // Started before the tray, as a login item may be: its own button first, then the icon.
  gnome().startKestrelle({});
  ASSERT_TRUE(Desktop::waitFor([&] { return bool(d().windowGeometry("kestrelle-status")); }, 10s))
      << "no status button without a tray";
  ASSERT_TRUE(gnome().set("org.gnome.shell", "enabled-extensions",
                          "['dash-to-dock@micxgx.gmail.com', 'ubuntu-appindicators@ubuntu.com']"));
  std::optional<QRect> icon;
  const bool shown = Desktop::waitFor(
      [&] {
        // The app menu at the left carries the app's name too; the tray sits at the right.
        for (const GnomeDesktop::Button& menu : gnome().topBarMenus())
          if (menu.name == "Kestrelle" && menu.frame.center().x() > 720) icon = menu.frame;
        return bool(icon);
      },
      15s);
  ASSERT_TRUE(shown) << "no Kestrelle icon in the top bar";
  EXPECT_FALSE(d().windowGeometry("kestrelle-status")) << "a button of our own beside the tray";

  click(d(), icon->center());
  std::optional<QRect> panel;
  ASSERT_TRUE(
      Desktop::waitFor([&] { return bool(panel = d().windowGeometry("kestrelle-panel")); }, 5s));
  saveShot(gnome().screenshot(), "dash-to-dock-tray.png");
  EXPECT_GE(panel->top(), icon->bottom()) << "the panel covers the top bar";
  EXPECT_TRUE(QRect(0, 0, 1440, 900).contains(*panel)) << "the panel leaves the screen";
  EXPECT_TRUE(panel->left() <= icon->right() && panel->right() >= icon->left())
      << "the panel is not beside its icon";
}

// With the AppIndicator extension on before Kestrelle starts (a login with Ubuntu's defaults),
// each single click on the icon opens or closes the panel, not only the first: the extension
// acts on a StatusNotifierItem only at a double click, its legacy tray hands the icon every click.
// Turned off, the extension takes the icon with it and our own button is back within a second.
TEST_F(DashToDockE2E, WithAppIndicatorsOnFirstEachSingleClickOpensOrClosesThePanel) {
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
  ASSERT_TRUE(Desktop::waitFor(
      [&] {
        for (const GnomeDesktop::Button& menu : gnome().topBarMenus())
          if (menu.name == "Kestrelle" && menu.frame.center().x() > 720) icon = menu.frame;
        return bool(icon);
      },
      15s))
      << "no Kestrelle icon in the top bar";
  EXPECT_FALSE(d().windowGeometry("kestrelle-status")) << "a button of our own beside the tray";

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    // Well apart, so no two clicks make a double click.
    QThread::msleep(800);
    click(d(), icon->center());
    std::optional<QRect> panel;
    ASSERT_TRUE(
        Desktop::waitFor([&] { return bool(panel = d().windowGeometry("kestrelle-panel")); }, 3s))
        << "one click did not open the panel";
    EXPECT_GE(panel->top(), icon->bottom()) << "the panel covers the top bar";
    EXPECT_TRUE(panel->left() <= icon->right() && panel->right() >= icon->left())
        << "the panel is not beside its icon";
    if (round == 1) saveShot(gnome().screenshot(), "dash-to-dock-tray-first.png");
    QThread::msleep(800);
    click(d(), icon->center());
    EXPECT_TRUE(Desktop::waitFor([&] { return !d().windowGeometry("kestrelle-panel"); }, 3s))
        << "one click did not close the panel";
  }

  ASSERT_TRUE(
      gnome().set("org.gnome.shell", "enabled-extensions", "['dash-to-dock@micxgx.gmail.com']"));
  QElapsedTimer clock;
  clock.start();
  // The extension goes within a moment of the setting; the button within a second of that.
  EXPECT_TRUE(Desktop::waitFor([&] { return bool(d().windowGeometry("kestrelle-status")); }, 2s))
      << "no button of our own once the tray went";
  std::printf("the button was back %lld ms after the extension was turned off\n",
              static_cast<long long>(clock.elapsed()));
}

// Kestrelle is an agent: its welcome window, a normal window the shell manages, adds no running
// app to the dock (which would move every icon after it, and the lines with them).
TEST_F(DashToDockE2E, TheWelcomeWindowAddsNoIconToTheDock) {
  const auto names = [&] {
    QStringList all;
    for (const GnomeDesktop::Button& b : gnome().buttons()) all << b.name;
    return all.join(", ").toStdString();
  };
  const std::string before = names();
  gnome().startKestrelle({"mail"}, true, {}, /*welcome=*/true);
  ASSERT_TRUE(Desktop::waitFor([&] { return d().appWindowGeometry("Kestrelle").has_value(); }, 10s))
      << "no welcome window";
  QString why;
  EXPECT_TRUE(centred({"mail"}, 10s, &why)) << why.toStdString();
  // The shell adds a running app's button within a moment of its window mapping.
  QThread::msleep(1500);
  EXPECT_EQ(names(), before);
}

// With Dash-to-Dock's auto-hide and intellihide on, the focused window moved over the dock's
// place slides it away: the lines go with it, and come back on their gaps when the window moves
// off and the dock slides in again. Nothing on the accessibility bus tells of these slides (the
// window was opened before, away from the dock, and running apps are not shown, so no button
// comes or goes); on X11 the shell's input region does. Twice in a row.
TEST_F(DashToDockE2E, LinesLeaveWithTheSlidingDockAndComeBackOnTheirGaps) {
  ASSERT_TRUE(gnome().setDock("dock-fixed", "false") && gnome().setDock("autohide", "true") &&
              gnome().setDock("intellihide", "true") && gnome().setDock("show-running", "false"));
  QProcess window;
  window.setProcessEnvironment(gnome().environment());
  window.setStandardErrorFile(QProcess::nullDevice());
  window.start("xmessage", {"-name", "over-the-dock", "-geometry", "600x200+420+200", "-title",
                            "over-the-dock", "moved"});
  ASSERT_TRUE(window.waitForStarted(5000));
  // Intellihide makes way for the focused app's windows only: the window is given the focus
  // before each move (on a loaded machine the shell may not have focused it as it mapped).
  const auto move = [&](int y) {
    // Found by its instance name, not its title: mutter 44 and later frame a window in one of
    // mutter-x11-frames' windows of the same title, which cannot be activated.
    d().xdotool({"search", "--sync", "--classname", "^over-the-dock$", "windowactivate", "--sync",
                 "%1", "windowmove", "%1", "420", QString::number(y)});
  };
  const QStringList ids = {"mail", "files"};
  gnome().startKestrelle(ids);
  QString why;
  const auto lines = [&] { return d().visibleTitles("kestrelle-line ").size(); };
  EXPECT_TRUE(
      Desktop::waitFor([&] { return lines() == 2 && gnome().centredOnBoundaries(ids, &why); }, 10s))
      << why.toStdString();
  for (int round = 1; round <= 2 && !HasFatalFailure(); ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    QElapsedTimer clock;
    clock.start();
    move(650);
    const bool gone = Desktop::waitFor([&] { return lines() == 0; }, 10s);
    const qint64 goneMs = clock.elapsed();
    const std::vector<GnomeDesktop::Button> hidden = gnome().buttons();
    EXPECT_TRUE(gone) << lines() << " lines stayed";
    ASSERT_FALSE(hidden.empty());
    EXPECT_GE(hidden.front().frame.top(), 900) << "the dock did not slide away";
    clock.start();
    move(200);
    EXPECT_TRUE(Desktop::waitFor(
        [&] { return lines() == 2 && gnome().centredOnBoundaries(ids, &why); }, 5s))
        << why.toStdString();
    // How soon is measured, not asserted: the dock's own delay and animation come first, and a
    // loaded machine stretches both.
    std::printf(
        "round %d: lines gone %lld ms after the move over the dock, back %lld ms after "
        "the move off\n",
        round, static_cast<long long>(goneMs), static_cast<long long>(clock.elapsed()));
  }
  window.kill();
  window.waitForFinished(5000);
}

// The shell restarted (ended and started again, as after a crash or an update): the lines stand
// on the new dock's boundaries again soon after its buttons are back (the time is recorded).
TEST_F(DashToDockE2E, LinesComeBackAfterTheShellRestarts) {
  const QStringList ids = {"mail", "files"};
  gnome().startKestrelle(ids);
  QString why;
  ASSERT_TRUE(centred(ids, 10s, &why)) << why.toStdString();
  gnome().stopShell();
  ASSERT_TRUE(gnome().startShell()) << gnome().shellLog().toStdString();
  std::printf("GNOME Shell restarted in %lld ms\n", static_cast<long long>(gnome().lastStartMs()));
  QElapsedTimer clock;
  clock.start();
  const bool back = centred(ids, 5s, &why);
  std::printf("lines back %lld ms after the dock's buttons\n",
              static_cast<long long>(clock.elapsed()));
  ASSERT_TRUE(back) << why.toStdString();
  // How soon is measured, not asserted: a loaded machine stretches it (the budget is a second).
  RecordProperty("lines_back_after_shell_ms", int(clock.elapsed()));
}

// The accessibility bus killed (its launcher and the bus daemon under it) and started again: the
// lines leave, as they leave a hidden dock, the panel says why, nothing asks for the bus while it
// is away, and the lines come back on their gaps once the shell is on the new bus, without
// Kestrelle restarted.
TEST_F(DashToDockE2E, ALostAccessibilityBusTakesTheLinesUntilItIsBack) {
  const auto sessionCall = [&](const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(gnome().environment());
    p.start("gdbus", QStringList{"call", "--session"} + args);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput());
  };
  const auto launcherPid = [&]() -> pid_t {
    const QString out = sessionCall(
        {"--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus", "--method",
         "org.freedesktop.DBus.GetConnectionUnixProcessID", "org.a11y.Bus"});
    const QRegularExpressionMatch m = QRegularExpression("uint32 (\\d+)").match(out);
    return m.hasMatch() ? pid_t(m.captured(1).toInt()) : 0;
  };
  const QStringList ids = {"mail", "files"};
  gnome().startKestrelle(ids);
  QString why;
  ASSERT_TRUE(centred(ids, 10s, &why)) << why.toStdString();
  const std::optional<QRect> item = d().windowGeometry("kestrelle-status");
  ASSERT_TRUE(item);
  const auto panelHeight = [&] {
    click(d(), item->center());
    std::optional<QRect> panel;
    Desktop::waitFor([&] { return bool(panel = d().windowGeometry("kestrelle-panel")); }, 3s);
    return panel ? panel->height() : 0;
  };
  const auto closePanel = [&] {
    d().xdotool({"key", "Escape"});
    Desktop::waitFor([&] { return !d().windowGeometry("kestrelle-panel"); }, 2s);
  };
  const int plainHeight = panelHeight();
  ASSERT_GT(plainHeight, 0);
  closePanel();

  const pid_t launcher = launcherPid();
  ASSERT_GT(launcher, 0) << "no accessibility bus launcher on the session bus";
  // The launcher's own children (the bus daemon), found by their parent before it goes.
  std::vector<pid_t> children;
  for (const QFileInfo& entry : QDir("/proc").entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile stat(entry.filePath() + "/stat");
    if (!entry.fileName().toInt() || !stat.open(QIODevice::ReadOnly)) continue;
    const QList<QByteArray> fields = stat.readAll().split(')').value(1).split(' ');
    if (fields.size() > 2 && fields[2].toInt() == launcher)
      children.push_back(pid_t(entry.fileName().toInt()));
  }
  ASSERT_EQ(::kill(launcher, SIGTERM), 0);
  for (const pid_t child : children) ::kill(child, SIGTERM);
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(Desktop::waitFor([&] { return d().visibleTitles("kestrelle-line ").isEmpty(); }, 5s))
      << "the lines stayed where the dock was";
  std::printf("lines gone %lld ms after the bus was killed\n",
              static_cast<long long>(clock.elapsed()));
  // Nothing asks for the bus while it is away: asking (GetAddress) would start its launcher.
  QThread::msleep(3000);
  EXPECT_EQ(launcherPid(), 0) << "something started the accessibility bus again";
  const int noteHeight = panelHeight();
  saveShot(gnome().screenshot(), "dash-to-dock-bus-lost-panel.png");
  EXPECT_GT(noteHeight, plainHeight) << "the panel does not say why the lines are gone";
  closePanel();

  // Started again as any client does, by asking for its address.
  sessionCall({"--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus", "--method",
               "org.a11y.Bus.GetAddress"});
  ASSERT_GT(launcherPid(), 0) << "the accessibility bus did not start again";
  // GNOME Shell stays on the bus it started with (its toolkit's bridge never looks for a new
  // one), so it joins the new bus when it starts again, as at the next login.
  gnome().stopShell();
  ASSERT_TRUE(gnome().startShell()) << gnome().shellLog().toStdString();
  clock.start();
  const bool back = centred(ids, 10s, &why);
  std::printf("lines back %lld ms after the shell was on the new bus\n",
              static_cast<long long>(clock.elapsed()));
  EXPECT_TRUE(back) << why.toStdString();
  EXPECT_EQ(panelHeight(), plainHeight) << "the panel still speaks of the lost bus";
  closePanel();
}

// Sort from the panel: the favourites grouped by their desktop entries' categories with a line
// after each group but the last; Undo brings back the exact list and no line.
TEST_F(DashToDockE2E, SortGroupsTheFavouritesAndUndoRestoresTheExactList) {
  // Where the panel's Sort and Undo buttons stand from its top-left corner.
  const QPoint sortButton(60, 255);
  const QPoint undoButton(215, 255);
  QStringList original;
  for (const auto& [app, categories] : sortApps()) original << app.id + ".desktop";
  const QStringList grouped = {"browser.desktop", "chrome.desktop", "email.desktop",
                               "chat.desktop",    "game.desktop",   "console.desktop"};
  ASSERT_TRUE(gnome().setFavorites(original));
  ASSERT_TRUE(Desktop::waitFor([&] { return gnome().buttons().size() == 7; }, 10s));
  gnome().startKestrelle({});
  ASSERT_TRUE(Desktop::waitFor([&] { return bool(d().windowGeometry("kestrelle-status")); }, 10s));
  // Without a tray the status item stands under GNOME's top bar, clear of its menus (the shell
  // takes every click on the bar for itself), and a click on it opens the panel beside it.
  const std::optional<QRect> item = d().windowGeometry("kestrelle-status");
  ASSERT_TRUE(item);
  const std::optional<QRect> free = d().workArea();
  ASSERT_TRUE(free);
  EXPECT_GE(item->top(), free->top()) << "the status item covers the top bar";
  auto openPanel = [&] {
    std::optional<QRect> panel = d().windowGeometry("kestrelle-panel");
    if (!panel) click(d(), item->center());
    Desktop::waitFor([&] { return bool(panel = d().windowGeometry("kestrelle-panel")); }, 3s);
    if (panel) {
      EXPECT_TRUE(QRect(0, 0, 1440, 900).contains(*panel)) << "the panel leaves the screen";
    }
    return panel;
  };
  std::optional<QRect> panel = openPanel();
  ASSERT_TRUE(panel);
  click(d(), panel->topLeft() + sortButton);
  ASSERT_TRUE(Desktop::waitFor([&] { return gnome().favorites() == grouped; }, 5s))
      << gnome().favorites().join(' ').toStdString();
  QString why;
  EXPECT_TRUE(centred({"chrome", "chat", "game"}, 5s, &why)) << why.toStdString();
  saveShot(gnome().screenshot(), "dash-to-dock-sorted.png");

  panel = openPanel();
  ASSERT_TRUE(panel);
  click(d(), panel->topLeft() + undoButton);
  EXPECT_TRUE(Desktop::waitFor([&] { return gnome().favorites() == original; }, 5s))
      << gnome().favorites().join(' ').toStdString();
  EXPECT_TRUE(Desktop::waitFor([&] { return gnome().storedLines().isEmpty(); }, 5s));
}

// GNOME's X11 session at scaling-factor 2 on a screen of twice the pixels: the shell draws the
// dock twice as large and the accessibility bus speaks the screen's pixels, while GNOME's settings
// daemon gives Xft.dpi 192 and Qt, at a device pixel ratio of 2, places Kestrelle's windows in
// points. The lines stand on the boundaries all the same, with and without Alt; screenshots for a
// person to look at their crispness. A shell of its own size, so it runs only when asked.
class DashToDockScaleE2E : public ::testing::Test, protected WithCoreApp {};

TEST_F(DashToDockScaleE2E, LinesStandOnTheBoundariesAtScalingFactorTwo) {
  if (qEnvironmentVariableIsEmpty("KESTRELLE_E2E_GNOME_SCALES"))
    GTEST_SKIP() << "a second shell at 2880x1800; KESTRELLE_E2E_GNOME_SCALES=1 runs this";
  QString missing;
  if (!GnomeDesktop::available(&missing) || GnomeDesktop::xsettingsDaemon().isEmpty())
    GTEST_SKIP() << "GNOME Shell, Dash-to-Dock or gnome-settings-daemon is not installed ("
                 << missing.toStdString() << "); scripts/setup.sh installs them";
  makeApp();
  GnomeDesktop gnome(GnomeDesktop::defaultApps(), GnomeDesktop::Session::X11, QSize(2880, 1800));
  ASSERT_TRUE(gnome.ok()) << "no display or no bus";
  ASSERT_TRUE(gnome.set("org.gnome.desktop.interface", "scaling-factor", "uint32 2"));
  ASSERT_TRUE(gnome.startShell()) << gnome.shellLog().toStdString();
  ASSERT_TRUE(gnome.startXSettings()) << "no Xft.dpi from the settings daemon";
  // Icons of 48 points drawn in 96 pixels, at the screen's bottom.
  ASSERT_TRUE(Desktop::waitFor([&] { return gnome.dockRests(gnome.buttons(), true, 96); }, 10s))
      << framesOf(gnome.buttons());
  const QStringList ids = {"mail", "files"};
  gnome.startKestrelle(ids);
  QString why;
  EXPECT_TRUE(Desktop::waitFor([&] { return gnome.centredOnBoundaries(ids, &why); }, 15s))
      << why.toStdString() << framesOf(gnome.buttons());
  saveShot(gnome.screenshot(), "dash-to-dock-x11-scale2.png");
  Desktop& d = gnome.desktop();
  d.xdotool({"mousemove", "200", "200", "keydown", "alt"});
  const bool zonesShown =
      Desktop::waitFor([&] { return d.visibleTitles("kestrelle-zone ").size() >= 3; }, 5s);
  // Each zone over its gap, in pixels as the line's window is.
  const std::optional<QRect> zone = d.windowGeometry("kestrelle-zone " + gnome.desktopFile("mail"));
  const std::optional<QRect> line = d.windowGeometry("kestrelle-line " + gnome.desktopFile("mail"));
  saveShot(gnome.screenshot(), "dash-to-dock-x11-scale2-alt.png");
  d.xdotool({"keyup", "alt"});
  ASSERT_TRUE(zonesShown) << "Alt showed no zones";
  ASSERT_TRUE(zone && line);
  EXPECT_LE(std::abs(zone->center().x() - line->center().x()), 1)
      << "the zone after Mail stands apart from its line";
}

namespace {

class DashToDockTwoMonitorsE2E : public ::testing::Test, protected WithCoreApp {};

}  // namespace

// GNOME's X11 session on two monitors side by side (Xorg's dummy driver) with Dash-to-Dock's
// multi-monitor setting: the line after Mail stands on both docks; Alt and a click on the
// right-hand dock's zone after Web add a line there that shows on both, and the shell, which
// keeps the clicks over its docks, launches nothing. A session of its own.
TEST_F(DashToDockTwoMonitorsE2E, ADockOnEachMonitorHasTheLinesOnEach) {
  QString missing;
  if (!GnomeDesktop::available(&missing))
    GTEST_SKIP() << "GNOME Shell with Dash-to-Dock is not installed (missing: "
                 << missing.toStdString() << ")";
  makeApp();
  GnomeDesktop gnome(GnomeDesktop::defaultApps(), GnomeDesktop::Session::X11, QSize(1440, 900), 2);
  ASSERT_TRUE(gnome.ok()) << "no Xorg with two monitors, or no bus";
  ASSERT_TRUE(gnome.resetSettings() && gnome.setDock("multi-monitor", "true"));
  ASSERT_TRUE(gnome.startShell()) << gnome.shellLog().toStdString();
  ASSERT_TRUE(docksShow(gnome, 2));

  gnome.startKestrelle({"mail"});
  std::string why;
  const bool placed = Desktop::waitFor([&] { return onEveryDock(gnome, "mail", 2, &why); }, 10s);
  saveShot(gnome.screenshot(), "dash-to-dock-x11-two-monitors.png");
  ASSERT_TRUE(placed) << why;

  const std::vector<GnomeDesktop::Button> right = rightmostDock(gnome);
  ASSERT_GE(right.size(), 3u);
  const QPoint gap((right[1].frame.right() + 1 + right[2].frame.left()) / 2,
                   right[1].frame.center().y());
  gnome.forgetLaunches();
  Desktop& d = gnome.desktop();
  d.xdotool({"keydown", "alt"});
  const bool zones = Desktop::waitFor(
      [&] {
        return std::size_t(d.visibleTitles("kestrelle-zone ").size()) >= 2 * (right.size() - 1);
      },
      5s);
  click(d, gap);
  QThread::msleep(300);
  d.xdotool({"keyup", "alt"});
  ASSERT_TRUE(zones) << "Alt showed no zones on both docks";
  QStringList expected{gnome.desktopFile("mail"), gnome.desktopFile("web")};
  expected.sort();
  EXPECT_TRUE(Desktop::waitFor([&] { return gnome.storedLines() == expected; }, 5s))
      << gnome.storedLines().join(',').toStdString();
  EXPECT_TRUE(Desktop::waitFor([&] { return onEveryDock(gnome, "web", 2, &why); }, 5s)) << why;
  EXPECT_FALSE(gnome.launched("web") || gnome.launched("files"));
  gnome.stopKestrelle();
}

// The panel, the welcome window and the line menu on the accessibility bus and from the keyboard,
// in GNOME's words: every control named and no Mac word; Tab and the arrow keys choose a colour
// and a thickness and the line follows; the line's menu, opened with Alt and a right-click, is
// chosen from with keys alone.
TEST_F(DashToDockE2E, PanelWelcomeAndLineMenuFromTheKeyboardAndTheBus) {
  using namespace accessible_checks;
  gnome().startKestrelle({"mail"});
  QString why;
  ASSERT_TRUE(centred({"mail"}, 10s, &why)) << why.toStdString();
  ASSERT_TRUE(Desktop::waitFor([&] { return bool(d().windowGeometry("kestrelle-status")); }, 10s));
  const std::optional<QRect> item = d().windowGeometry("kestrelle-status");
  ASSERT_TRUE(item);
  const QString mail = gnome().desktopFile("mail");
  Rig rig{d(), gnome().environment(), mail, {}, {}};
  rig.openPanel = [&] {
    click(d(), item->center());
    std::optional<QRect> panel;
    if (!Desktop::waitFor([&] { return bool(panel = d().windowGeometry("kestrelle-panel")); }, 5s))
      return false;
    d().xdotool(
        {"mousemove", QString::number(panel->center().x()), QString::number(panel->center().y())});
    return true;
  };
  rig.openLineMenu = [&] {
    d().xdotool({"keydown", "alt"});
    std::optional<QRect> zone;
    EXPECT_TRUE(Desktop::waitFor(
        [&] { return bool(zone = d().windowGeometry("kestrelle-zone " + mail)); }, 5s));
    if (zone)
      d().xdotool({"mousemove", QString::number(zone->center().x()),
                   QString::number(zone->center().y()), "sleep", "0.3", "click", "3"});
    d().xdotool({"keyup", "alt"});
  };
  panelAndWelcomeFromTheKeyboard(rig, "dash-to-dock");
  // The welcome window closes from the keyboard too.
  keys(d(), {"Return"});
  lineMenuFromTheKeyboard(rig);
}
