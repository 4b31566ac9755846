// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Kestrelle on the real KDE Plasma 5 (kwin_x11 and plasmashell) on a private Xvfb and a private
// session bus: the stored lines centred on the boundaries between the task manager's launchers at
// the bottom and the left, at two panel sizes; following a launcher added and removed and the
// panel resized; added with Alt and a click and moved with a drag; sorted from the panel and
// undone. plasmashell takes seconds of a core to start, so the suite's tests share one session.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>
#include <cstdio>

#include "plank_rig.h"
#include "plasma_rig.h"
#include "shots.h"

using namespace std::chrono_literals;

namespace {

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

class PlasmaE2E : public ::testing::Test, protected WithCoreApp {
 public:
  static void SetUpTestSuite() {
    if (!PlasmaDesktop::available(&missing_)) return;
    QElapsedTimer clock;
    clock.start();
    plasma_ = new PlasmaDesktop();
    if (!plasma_->ok()) return;
    if (!plasma_->startShell()) {
      std::printf("plasmashell did not come up; its log ends:\n%s\n",
                  qPrintable(plasma_->shellLog()));
      return;
    }
    std::printf("kwin_x11 and plasmashell started in %lld ms (the panel on the bus)\n",
                static_cast<long long>(clock.elapsed()));
  }
  static void TearDownTestSuite() {
    delete plasma_;
    plasma_ = nullptr;
  }

 protected:
  void SetUp() override {
    if (!missing_.isEmpty())
      GTEST_SKIP() << "KDE Plasma is not installed (missing: " << missing_.toStdString()
                   << "); scripts/setup.sh installs it";
    makeApp();
    ASSERT_TRUE(plasma_ && plasma_->ok()) << "no display or no bus";
  }
  void TearDown() override {
    if (plasma_) plasma_->stopKestrelle();
  }
  // The panel as a test starts from: at the bottom, 44 pixels, these launchers.
  // The panel given its shape live where plasmashell runs, else plasmashell started with it.
  bool restart(PlasmaDesktop::Edge edge, int thickness, const QStringList& launchers) {
    if (plasma_->reshape(edge, thickness, launchers)) return true;
    plasma_->setPanel(edge, thickness, launchers);
    if (plasma_->startShell()) return true;
    std::printf("plasmashell did not come up; its log ends:\n%s\n",
                qPrintable(plasma_->shellLog()));
    return false;
  }
  bool centred(const QStringList& ids, std::chrono::milliseconds timeout, QString* why) {
    return Desktop::waitFor([&] { return plasma_->centredOnBoundaries(ids, why); }, timeout);
  }
  PlasmaDesktop& plasma() { return *plasma_; }
  Desktop& d() { return plasma_->desktop(); }

  static inline PlasmaDesktop* plasma_ = nullptr;
  static inline QString missing_;
};

const QStringList kThree = {"test-red", "test-green", "test-blue"};

}  // namespace

// Kestrelle started with no --dock finds Plasma by itself; its stored lines stand centred on the
// boundaries after their apps at the bottom and at the left, at two thicknesses each, as the
// panel moves and grows under Plasma's own scripting.
TEST_F(PlasmaE2E, StoredLinesStandOnTheBoundariesAtTheBottomAndTheLeftAtTwoSizes) {
  const QStringList ids = {"test-red", "test-green"};
  ASSERT_TRUE(restart(PlasmaDesktop::Edge::Bottom, 44, kThree));
  plasma().startKestrelle(ids);
  struct Case {
    PlasmaDesktop::Edge edge;
    int thickness;
    const char* shot;
  };
  for (const Case& c : {Case{PlasmaDesktop::Edge::Bottom, 44, "plasma-bottom-44.png"},
                        Case{PlasmaDesktop::Edge::Bottom, 64, "plasma-bottom-64.png"},
                        Case{PlasmaDesktop::Edge::Left, 44, "plasma-left-44.png"},
                        Case{PlasmaDesktop::Edge::Left, 64, "plasma-left-64.png"}}) {
    SCOPED_TRACE(c.shot);
    if (c.thickness != 44 || c.edge != PlasmaDesktop::Edge::Bottom) {
      ASSERT_TRUE(restart(c.edge, c.thickness, kThree));
    }
    QString why;
    EXPECT_TRUE(centred(ids, 20s, &why)) << why.toStdString();
    saveShot(d().screenshot(), c.shot);
  }
  ASSERT_TRUE(d().appRunning());
}

// A launcher added before the others and removed again, the launchers reordered, and the panel
// made thicker, as Plasma's own scripting does it: the lines follow each time. How long each
// took is printed.
TEST_F(PlasmaE2E, LinesFollowALauncherAddedAndRemovedAndThePanelResized) {
  ASSERT_TRUE(restart(PlasmaDesktop::Edge::Bottom, 44, kThree));
  const QStringList ids = {"test-red", "test-green"};
  plasma().startKestrelle(ids, {"--dock", "plasma"});
  QString why;
  ASSERT_TRUE(centred(ids, 20s, &why)) << why.toStdString();
  // The panel shows the change first (these buttons' names, or cells of another size); then the
  // lines stand on its new boundaries.
  const auto names = [&] {
    QStringList out;
    for (const PlasmaDesktop::Button& b : plasma().buttons()) out << b.name;
    return out;
  };
  const auto follows = [&](const char* what, const std::function<bool()>& change,
                           const QStringList& shown, bool resized) {
    const QSize before = plasma().buttons().front().frame.size();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(change()) << what;
    ASSERT_TRUE(Desktop::waitFor(
        [&] {
          const auto now = plasma().buttons();
          return names() == shown && (!resized || now.front().frame.size() != before);
        },
        10s))
        << what << ": the panel did not change: " << names().join(',').toStdString();
    EXPECT_TRUE(centred(ids, 10s, &why)) << what << ": " << why.toStdString();
    std::printf("%s: the lines followed within %lld ms of the change\n", what,
                static_cast<long long>(clock.elapsed()));
  };
  const QStringList three = {"Test Red", "Test Green", "Test Blue"};
  follows(
      "a launcher added first",
      [&] {
        return plasma().setLaunchers({"test-gold", "test-red", "test-green", "test-blue"});
      },
      QStringList{"Test Gold"} + three, false);
  follows(
      "the launcher removed", [&] { return plasma().setLaunchers(kThree); }, three, false);
  const QStringList reordered = {"Test Green", "Test Red", "Test Blue"};
  follows(
      "the launchers reordered",
      [&] {
        return plasma().reorderLaunchers({"test-green", "test-red", "test-blue"});
      },
      reordered, false);
  follows(
      "the panel made 64 pixels thick", [&] { return plasma().setThickness(64); }, reordered, true);
  saveShot(d().screenshot(), "plasma-followed.png");
}

// Alt shows a zone on every boundary; a click on the one after Test Green stores a line under its
// desktop file, and a drag moves the line after Test Red to the boundary after Test Blue: windows
// above the panel hear their clicks under kwin_x11.
TEST_F(PlasmaE2E, AltAndAClickAddALineUnderTheDesktopFileAndADragMovesIt) {
  ASSERT_TRUE(restart(PlasmaDesktop::Edge::Bottom, 44,
                      {"test-red", "test-green", "test-blue", "test-gold"}));
  plasma().startKestrelle({"test-red"});
  QString why;
  ASSERT_TRUE(centred({"test-red"}, 20s, &why)) << why.toStdString();
  const QString red = plasma().desktopFile("test-red");
  const QString green = plasma().desktopFile("test-green");
  const QString blue = plasma().desktopFile("test-blue");
  d().xdotool({"mousemove", "700", "300", "keydown", "alt"});
  const bool zonesShown =
      Desktop::waitFor([&] { return d().visibleTitles("kestrelle-zone ").size() >= 3; }, 5s);
  const std::optional<QRect> zone = d().windowGeometry("kestrelle-zone " + green);
  if (zone) {
    d().xdotool({"mousemove", QString::number(zone->center().x()),
                 QString::number(zone->center().y()), "sleep", "0.3", "mousedown", "1", "sleep",
                 "0.2", "mouseup", "1"});
  }
  saveShot(d().screenshot(), "plasma-alt.png");
  d().xdotool({"keyup", "alt"});
  ASSERT_TRUE(zonesShown) << "Alt showed no zones";
  ASSERT_TRUE(zone) << "no zone after Test Green";
  QStringList expected{red, green};
  expected.sort();
  ASSERT_TRUE(Desktop::waitFor([&] { return plasma().storedLines() == expected; }, 5s))
      << "the click added no line: " << plasma().storedLines().join(',').toStdString();
  EXPECT_TRUE(centred({"test-red", "test-green"}, 5s, &why)) << why.toStdString();

  d().xdotool({"keydown", "alt"});
  ASSERT_TRUE(
      Desktop::waitFor([&] { return d().visibleTitles("kestrelle-zone ").size() >= 3; }, 5s));
  const std::optional<QRect> from = d().windowGeometry("kestrelle-zone " + red);
  const std::optional<QRect> to = d().windowGeometry("kestrelle-zone " + blue);
  if (from && to) drag(d(), from->center(), to->center());
  d().xdotool({"keyup", "alt"});
  ASSERT_TRUE(from && to) << "no zones after Test Red and Test Blue";
  expected = {green, blue};
  expected.sort();
  EXPECT_TRUE(Desktop::waitFor([&] { return plasma().storedLines() == expected; }, 5s))
      << "the drag did not move the line: " << plasma().storedLines().join(',').toStdString();
  EXPECT_TRUE(centred({"test-green", "test-blue"}, 5s, &why)) << why.toStdString();
}

// Sort from Kestrelle's panel as a user presses it, on launchers of four kinds in mixed order:
// the task manager shows them grouped, launchers= reads back grouped through plasmashell, a line
// stands centred after each group but the last, and Undo brings back the list plasmashell saved,
// byte for byte, with no line left. A running app that is not pinned keeps its place after them.
TEST_F(PlasmaE2E, PanelSortGroupsTheLaunchersByCategoryAndUndoBringsBackTheExactList) {
  const QList<std::pair<QString, QString>> kinds = {{"test-red", "Network;WebBrowser;"},
                                                    {"test-green", "Game;ArcadeGame;"},
                                                    {"test-blue", "Network;WebBrowser;"},
                                                    {"test-gold", "System;TerminalEmulator;"},
                                                    {"test-plum", "GTK;Network;Email;"}};
  QStringList mixed, mixedNames;
  for (const auto& [id, categories] : kinds) {
    plasma().setCategories(id, categories);
    mixed << id;
    mixedNames << plasma().nameOf(id);
  }
  const auto names = [&] {
    QStringList out;
    for (const PlasmaDesktop::Button& b : plasma().buttons()) out << b.name;
    return out;
  };
  const auto urls = [](const QStringList& ids) {
    QStringList out;
    for (const QString& id : ids) out << "applications:" + id + ".desktop";
    return out;
  };
  ASSERT_TRUE(plasma().reorderLaunchers(mixed));
  ASSERT_TRUE(Desktop::waitFor([&] { return names() == mixedNames; }, 10s))
      << names().join(',').toStdString();
  // plasmashell saves its config a moment after a change.
  ASSERT_TRUE(Desktop::waitFor(
      [&] { return plasma().savedLaunchers() == "launchers=" + urls(mixed).join(',').toUtf8(); },
      15s))
      << plasma().savedLaunchers().toStdString();
  const QByteArray saved = plasma().savedLaunchers();
  const QStringList read = plasma().launchers();
  ASSERT_EQ(read, urls(mixed));

  plasma().startKestrelle({});
  // Its welcome is not shown: access is given, though not yet known as it starts.
  QThread::msleep(1500);
  ASSERT_TRUE(d().appRunning());
  EXPECT_FALSE(d().windowGeometry("Kestrelle")) << "the welcome came up";
  // An app that runs and is not pinned: its button comes after the launchers, and stays there.
  QProcess running;
  running.setProcessEnvironment(plasma().environment());
  running.start("xmessage", {"-title", "Unpinned", "running"});
  ASSERT_TRUE(running.waitForStarted(5000));
  const auto ended = qScopeGuard([&] {
    running.kill();
    running.waitForFinished(2000);
  });
  ASSERT_TRUE(
      Desktop::waitFor([&] { return names() == mixedNames + QStringList{"Unpinned"}; }, 10s))
      << names().join(',').toStdString();

  // The panel opened as a second launch opens it: a tray host is registered in this session
  // though no panel shows a tray, so Kestrelle's item may be in none the test can click.
  const auto press = [&](QPoint button) {
    std::optional<QRect> panel = d().windowGeometry("kestrelle-panel");
    if (!panel) d().launchAppAgain(3000);
    ASSERT_TRUE(
        Desktop::waitFor([&] { return bool(panel = d().windowGeometry("kestrelle-panel")); }, 3s));
    click(d(), panel->topLeft() + button);
  };
  const QStringList grouped = {"test-red", "test-blue", "test-plum", "test-green", "test-gold"};
  QStringList groupedNames;
  for (const QString& id : grouped) groupedNames << plasma().nameOf(id);
  press(QPoint(60, 255));
  EXPECT_TRUE(Desktop::waitFor([&] { return plasma().launchers() == urls(grouped); }, 10s))
      << plasma().launchers().join(',').toStdString();
  EXPECT_TRUE(
      Desktop::waitFor([&] { return names() == groupedNames + QStringList{"Unpinned"}; }, 10s))
      << "the task manager shows " << names().join(',').toStdString();
  const QStringList groupEnds = {"test-blue", "test-plum", "test-green"};
  QStringList ends;
  for (const QString& id : groupEnds) ends << plasma().desktopFile(id);
  ends.sort();
  EXPECT_TRUE(Desktop::waitFor([&] { return plasma().storedLines() == ends; }, 5s))
      << plasma().storedLines().join(',').toStdString();
  QString why;
  EXPECT_TRUE(centred(groupEnds, 10s, &why)) << why.toStdString();
  saveShot(d().screenshot(), "plasma-sorted.png");

  press(QPoint(215, 255));
  EXPECT_TRUE(Desktop::waitFor([&] { return plasma().launchers() == read; }, 10s))
      << plasma().launchers().join(',').toStdString();
  EXPECT_TRUE(
      Desktop::waitFor([&] { return names() == mixedNames + QStringList{"Unpinned"}; }, 10s))
      << "the task manager shows " << names().join(',').toStdString();
  EXPECT_TRUE(Desktop::waitFor([&] { return plasma().savedLaunchers() == saved; }, 15s))
      << plasma().savedLaunchers().toStdString();
  EXPECT_TRUE(Desktop::waitFor([&] { return plasma().storedLines().isEmpty(); }, 5s))
      << plasma().storedLines().join(',').toStdString();
  EXPECT_TRUE(Desktop::waitFor([&] { return d().visibleTitles("kestrelle-line ").isEmpty(); }, 5s));
}

// At scale 2 (plasmashell and Kestrelle at QT_SCALE_FACTOR=2, as Plasma's scale setting gives
// every program of the session) on a screen of twice the pixels: the bus speaks plasmashell's
// logical pixels, and the lines stand on the boundaries as at 1x.
TEST(PlasmaScaleE2E, LinesStandOnTheBoundariesAtScaleTwo) {
  QString missing;
  if (!PlasmaDesktop::available(&missing))
    GTEST_SKIP() << "KDE Plasma is not installed (missing: " << missing.toStdString()
                 << "); scripts/setup.sh installs it";
  PlasmaDesktop plasma(QSize(2880, 1800));
  ASSERT_TRUE(plasma.ok()) << "no display or no bus";
  ASSERT_TRUE(plasma.startShell(60s, 2)) << plasma.shellLog().toStdString();
  QProcessEnvironment scaled;
  scaled.insert("QT_SCALE_FACTOR", "2");
  const QStringList ids = {"test-red", "test-green"};
  plasma.startKestrelle(ids, {}, scaled);
  QString why;
  EXPECT_TRUE(Desktop::waitFor([&] { return plasma.centredOnBoundaries(ids, &why); }, 20s))
      << why.toStdString();
  // Drawn, not only placed: the line's middle is its own white, lighter than Breeze's panel.
  const std::optional<QRect> line =
      plasma.desktop().windowGeometry("kestrelle-line " + plasma.desktopFile("test-red"));
  ASSERT_TRUE(line);
  QImage shot;
  EXPECT_TRUE(Desktop::waitFor(
      [&] {
        shot = plasma.desktop().screenshot();
        return QColor(shot.pixel(line->center())).lightness() > 245;
      },
      10s))
      << "the line after Test Red is not drawn";
  saveShot(shot, "plasma-bottom-44-scale-2.png");
}
