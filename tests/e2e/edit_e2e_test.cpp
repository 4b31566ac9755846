// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Editing lines with the mouse on the real kestrelle-dock and kestrelle: Alt held alone shows the
// edit zones, a click adds a line, a drag moves it, a drag off the Dock removes it. Driven with
// xdotool as a user would, checked through the preference file and the window list.
#include <gtest/gtest.h>

#include <QProcess>
#include <QThread>
#include <QVariantMap>

#include "desktop.h"
#include "dock_tiles.h"
#include "overlay/geometry.h"

using namespace std::chrono_literals;
using kestrelle::Gap;

namespace {

const QString kMail = "/Applications/Mail.app";
const QString kSafari = "/Applications/Safari.app";
const QString kNotes = "/Applications/Notes.app";
const QString kApp = "org.kestrelle.Kestrelle";
const QString kRed = "#FF3B30FF";

QVariantMap dockDomain() {
  return {{"persistent-apps", QVariantList{dock_tiles::app("Mail"), dock_tiles::app("Safari"),
                                           dock_tiles::app("Notes"), dock_tiles::app("Music")}},
          {"tilesize", qlonglong(48)},
          {"orientation", "bottom"}};
}

class Session {
 public:
  explicit Session(bool compositor, bool trusted = true) : d(compositor) {
    if (!d.ok()) return;
    d.env().writeDomainFile("com.apple.dock", dockDomain());
    if (trusted) d.dockCommand({"--privacy", "grant", kApp});
  }
  ~Session() { d.xdotool({"keyup", "shift", "alt", "mouseup", "1"}); }

  void start(const QVariantMap& settings) {
    d.env().writeDomainFile(kApp, settings);
    d.startDock();
    d.startApp();
  }
  QVariantMap settings() { return d.env().readDomainFile(kApp).toMap(); }
  QStringList lines() { return settings().value("lineAfter").toStringList(); }
  QVariantMap styles() { return settings().value("lineStyles").toMap(); }

  // The gaps the Dock shows now, by the same rules the overlay uses.
  std::vector<Gap> gaps() const { return kestrelle::Geometry::gaps(d.dockItems(), true); }
  // Where a user points at the gap after an item: its centre, on the Dock's middle row.
  QPoint at(const QString& key) const {
    for (const Gap& g : gaps()) {
      if (g.leftKey == key) return QPoint(qRound(g.center), qRound(g.crossMid()));
    }
    return {};
  }
  qsizetype zones() const { return d.visibleTitles("kestrelle-zone ").size(); }
  bool lineShown(const QString& key) const {
    return d.visibleTitles("kestrelle-line ").contains("kestrelle-line " + key);
  }
  // Press at `from`, move through the points one small step after another, release at the last.
  void drag(QPoint from, const std::vector<QPoint>& path) const {
    QStringList args{"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown",
                     "1"};
    for (const QPoint& p : path) {
      args << "sleep"
           << "0.05"
           << "mousemove" << QString::number(p.x()) << QString::number(p.y());
    }
    args << "sleep"
         << "0.1"
         << "mouseup"
         << "1";
    d.xdotool(args);
  }

  Desktop d;
};

class Editing : public ::testing::TestWithParam<bool> {};

TEST_P(Editing, AddMoveAndRemoveLinesWithTheMouse) {
  Session s(/*compositor=*/GetParam());
  ASSERT_TRUE(s.d.ok()) << "no X display could be started";
  // A stale style waits under Mail's key: the line added there wears it.
  s.start({{"lineAfter", QStringList{kSafari}},
           {"lineStyles", QVariantMap{{kMail, QVariantMap{{"color", kRed}}}}},
           {"welcomeShown", true}});
  ASSERT_TRUE(Desktop::waitFor([&] { return s.lineShown(kSafari); }, Desktop::appStart));
  const qsizetype gapCount = qsizetype(s.gaps().size());
  ASSERT_GE(gapCount, 4);
  EXPECT_EQ(s.zones(), 0);

  // Alt held alone: one zone per gap.
  s.d.xdotool({"keydown", "alt"});
  ASSERT_TRUE(Desktop::waitFor([&] { return s.zones() == gapCount; }, 2s)) << s.zones();

  // A click on the dot after Mail: stored, sorted, and drawn.
  const QPoint mail = s.at(kMail);
  s.d.xdotool({"mousemove", QString::number(mail.x()), QString::number(mail.y()), "click", "1"});
  ASSERT_TRUE(Desktop::waitFor(
      [&] {
        return s.lines() == QStringList{kMail, kSafari};
      },
      2s))
      << s.lines().join(',').toStdString();
  EXPECT_TRUE(Desktop::waitFor([&] { return s.lineShown(kMail); }, 2s));

  // Pressing on the line (it lets the pointer through to its zone) and dragging it to the gap
  // after Notes moves the key and its style.
  const QPoint notes = s.at(kNotes);
  s.drag(mail, {mail + QPoint(20, 0), (mail + notes) / 2, notes - QPoint(10, 0), notes});
  ASSERT_TRUE(Desktop::waitFor(
      [&] {
        return s.lines() == QStringList{kNotes, kSafari};
      },
      2s))
      << s.lines().join(',').toStdString();
  EXPECT_EQ(s.styles().value(kNotes).toMap().value("color").toString(), kRed);
  EXPECT_FALSE(s.styles().contains(kMail));
  EXPECT_TRUE(Desktop::waitFor([&] { return s.lineShown(kNotes) && !s.lineShown(kMail); }, 2s));

  // Off the Dock and back within 30 points before the release: the line stays.
  const int dockTop = notes.y() - 29;
  s.drag(notes,
         {notes - QPoint(0, 40), QPoint(notes.x(), dockTop - 40), QPoint(notes.x(), dockTop - 20)});
  QThread::msleep(600);
  EXPECT_EQ(s.lines(), (QStringList{kNotes, kSafari}));

  // More than 30 points off at the release: removed with its style.
  s.drag(notes, {notes - QPoint(0, 40), QPoint(notes.x(), dockTop - 60)});
  ASSERT_TRUE(Desktop::waitFor([&] { return s.lines() == QStringList{kSafari}; }, 2s))
      << s.lines().join(',').toStdString();
  EXPECT_FALSE(s.styles().contains(kNotes));

  // Releasing Alt hides every zone.
  s.d.xdotool({"keyup", "alt"});
  EXPECT_TRUE(Desktop::waitFor([&] { return s.zones() == 0; }, 2s));
  EXPECT_TRUE(s.lineShown(kSafari));
}

INSTANTIATE_TEST_SUITE_P(Desktops, Editing, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "WithCompositor" : "WithoutCompositor";
                         });

TEST(EditingKeys, ShiftBesideAltShowsNothingAndADragHoldsTheZonesUntilItsRelease) {
  Session s(/*compositor=*/true);
  ASSERT_TRUE(s.d.ok()) << "no X display could be started";
  s.start({{"lineAfter", QStringList{kSafari}}, {"welcomeShown", true}});
  ASSERT_TRUE(Desktop::waitFor([&] { return s.lineShown(kSafari); }, Desktop::appStart));
  const qsizetype gapCount = qsizetype(s.gaps().size());

  s.d.xdotool({"keydown", "shift", "keydown", "alt"});
  QThread::msleep(800);  // past a tick of the poll as well
  EXPECT_EQ(s.zones(), 0);
  s.d.xdotool({"keyup", "shift"});
  ASSERT_TRUE(Desktop::waitFor([&] { return s.zones() == gapCount; }, 2s));

  // Alt released in the middle of a drag: the zones stay until the button comes up.
  const QPoint safari = s.at(kSafari);
  s.d.xdotool({"mousemove", QString::number(safari.x()), QString::number(safari.y()), "mousedown",
               "1", "sleep", "0.05", "mousemove", QString::number(safari.x() + 15),
               QString::number(safari.y()), "keyup", "alt"});
  QThread::msleep(800);
  EXPECT_EQ(s.zones(), gapCount);
  s.d.xdotool({"mouseup", "1"});
  EXPECT_TRUE(Desktop::waitFor([&] { return s.zones() == 0; }, 2s));
  EXPECT_EQ(s.lines(), QStringList{kSafari});
}

// Where Alt is not heard, a second launch with --edit holds edit mode on: the zones show with no
// key held, a click adds a line, Alt pressed and released leaves them, and --edit again ends it.
TEST(EditingKeys, ALaunchWithEditHoldsEditModeOnWithoutAltUntilTheNext) {
  Session s(/*compositor=*/true);
  ASSERT_TRUE(s.d.ok()) << "no X display could be started";
  s.start({{"lineAfter", QStringList{kSafari}}, {"welcomeShown", true}});
  ASSERT_TRUE(Desktop::waitFor([&] { return s.lineShown(kSafari); }, Desktop::appStart));
  const qsizetype gapCount = qsizetype(s.gaps().size());
  EXPECT_EQ(s.zones(), 0);

  ASSERT_EQ(s.d.launchAppAgain(10000, {"--edit"}), 0);
  ASSERT_TRUE(Desktop::waitFor([&] { return s.zones() == gapCount; }, 2s)) << s.zones();
  EXPECT_TRUE(s.d.visibleTitles("kestrelle-panel").isEmpty()) << "edit mode alone, no panel";

  const QPoint mail = s.at(kMail);
  s.d.xdotool({"mousemove", QString::number(mail.x()), QString::number(mail.y()), "click", "1"});
  ASSERT_TRUE(Desktop::waitFor(
      [&] {
        return s.lines() == QStringList{kMail, kSafari};
      },
      2s))
      << s.lines().join(',').toStdString();
  EXPECT_TRUE(Desktop::waitFor([&] { return s.lineShown(kMail); }, 2s));

  s.d.xdotool({"keydown", "alt", "sleep", "0.3", "keyup", "alt"});
  QThread::msleep(800);  // past a tick of the poll as well
  EXPECT_EQ(s.zones(), gapCount);

  ASSERT_EQ(s.d.launchAppAgain(10000, {"--edit"}), 0);
  EXPECT_TRUE(Desktop::waitFor([&] { return s.zones() == 0; }, 2s)) << s.zones();
  EXPECT_TRUE(s.d.appRunning());
}

TEST(Shell, GrantingAccessInThePrivacyWindowAndASecondLaunch) {
  Session s(/*compositor=*/true, /*trusted=*/false);
  ASSERT_TRUE(s.d.ok()) << "no X display could be started";
  s.start({{"lineAfter", QStringList{kMail}}, {"welcomeShown", true}});
  QThread::msleep(1500);
  EXPECT_FALSE(s.lineShown(kMail)) << "no lines without access";

  // The privacy window, as the system-settings link opens it; its first switch is Kestrelle's.
  QProcess settings;
  settings.setProcessEnvironment(s.d.environment());
  settings.start(KESTRELLE_DOCK_BIN, {"--privacy-settings"});
  std::optional<QRect> window;
  ASSERT_TRUE(Desktop::waitFor(
      [&] { return bool(window = s.d.windowGeometry("Privacy & Security — Accessibility")); }, 5s));
  const QPoint kestrelleSwitch = window->topLeft() + QPoint(17, 41);
  s.d.xdotool({"mousemove", QString::number(kestrelleSwitch.x()),
               QString::number(kestrelleSwitch.y()), "click", "1"});
  EXPECT_TRUE(Desktop::waitFor([&] { return s.lineShown(kMail); }, 2s));
  settings.terminate();
  settings.waitForFinished(3000);

  // A second launch hands over to the running one and leaves.
  EXPECT_EQ(s.d.launchAppAgain(), 0);
  EXPECT_TRUE(s.d.appRunning());
  QThread::msleep(600);
  EXPECT_EQ(s.d.visibleTitles("kestrelle-line ").size(), 1);
}

}  // namespace
