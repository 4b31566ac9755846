// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <functional>

#include "cinnamon_e2e.h"
#include "shots.h"

using namespace std::chrono_literals;

// Kestrelle started with no --dock finds Cinnamon by itself; its stored lines stand in the gaps
// between the pinned apps at the bottom and at the left, at two panel sizes each, the panel's
// settings changed while it runs.
TEST_F(CinnamonE2E, StoredLinesStandInTheGapsAtEveryEdgeAndSize) {
  c().startKestrelle({"mail", "files"});
  QString why;
  ASSERT_TRUE(centred({"mail", "files"}, Desktop::appStart, &why)) << why.toStdString();
  // The shell fades its panel in at its start.
  QThread::msleep(500);
  saveShot(d().screenshot(), "cinnamon-bottom-40.png");
  const std::pair<const char*, int> panels[] = {{"bottom", 56}, {"left", 56}, {"left", 40}};
  for (const auto& [edge, size] : panels) {
    ASSERT_TRUE(c().setPanel(edge, size));
    const QString what = QStringLiteral("the panel to the %1 at %2 px").arg(edge).arg(size);
    const bool bottom = QLatin1String(edge) == QLatin1String("bottom");
    const auto shown = [&, bottom, size = size] {
      const std::vector<kestrelle::Cinnamon::Button> now = c().buttons();
      if (now.empty()) return false;
      const QRectF& b = now.front().box;
      return bottom ? b.height() == size && b.bottom() == 900 : b.width() == size && b.left() == 0;
    };
    EXPECT_GE(follow(qPrintable(what), {"mail", "files"}, shown, &why), 0)
        << what.toStdString() << ": " << why.toStdString();
    saveShot(d().screenshot(), QStringLiteral("cinnamon-%1-%2.png").arg(edge).arg(size));
  }
}

// A pin, an unpin and a drag rewrite the applet's pinned apps and move the buttons: the lines
// follow their apps each time.
TEST_F(CinnamonE2E, LinesFollowPinsUnpinsAndDrags) {
  const QStringList before = c().pinnedInFile();
  c().startKestrelle({"mail", "files", "notes"});
  QString why;
  // Notes stands last: no gap after it, and no line.
  ASSERT_TRUE(centred({"mail", "files"}, Desktop::appStart, &why)) << why.toStdString();
  const auto order = [&] {
    QStringList ids;
    for (const kestrelle::Cinnamon::Button& b : c().buttons()) ids << b.app;
    return ids;
  };

  // Web unpinned: Files and its line move up by a button.
  ASSERT_TRUE(c().unpin("web"));
  EXPECT_GE(
      follow(
          "an unpin", {"mail", "files"}, [&] { return !order().contains("web.desktop"); }, &why),
      0)
      << why.toStdString();
  EXPECT_FALSE(c().pinnedInFile().contains("web.desktop"));

  // Pinned again, it comes last: a gap opens after Notes, and its line shows there.
  ASSERT_TRUE(c().pin("web"));
  EXPECT_GE(follow(
                "a pin", {"mail", "files", "notes"},
                [&] { return order().endsWith("web.desktop"); }, &why),
            0)
      << why.toStdString();

  // Mail dragged onto Term's place: its line goes with it.
  c().drag("mail", "term");
  EXPECT_GE(
      follow(
          "a drag", {"mail", "files", "notes"},
          [&] { return order().indexOf("mail.desktop") > order().indexOf("files.desktop"); }, &why),
      0)
      << "order " << order().join(',').toStdString() << ": " << why.toStdString();
  EXPECT_GT(c().pinnedInFile().indexOf("mail.desktop"),
            c().pinnedInFile().indexOf("files.desktop"));

  // The pins as they were, for the tests after this one.
  for (const QString& id : before) c().unpin(QString(id).remove(".desktop"));
  for (const QString& id : before) c().pin(QString(id).remove(".desktop"));
  EXPECT_TRUE(Desktop::waitFor([&] { return c().pinnedInFile() == before; }, 5s));
}

// A window opened adds a running app's button after the pinned ones, which nothing but the
// window manager's list of windows tells of: a gap opens after the last pinned app, and its line
// shows there; closed, the button and the line go.
TEST_F(CinnamonE2E, AWindowOpenedOrClosedIsFollowed) {
  c().startKestrelle({"mail", "notes"});
  QString why;
  ASSERT_TRUE(centred({"mail"}, Desktop::appStart, &why)) << why.toStdString();
  const QString notes = "kestrelle-line " + c().desktopFile("notes");
  EXPECT_FALSE(d().windowGeometry(notes));
  ASSERT_TRUE(c().openWindow());
  EXPECT_GE(
      follow(
          "a window opened", {"mail", "notes"}, [&] { return c().buttons().size() > 5; }, &why),
      0)
      << why.toStdString();
  c().closeWindow();
  EXPECT_TRUE(Desktop::waitFor([&] { return c().buttons().size() == 5; }, 10s));
  EXPECT_TRUE(Desktop::waitFor([&] { return !d().windowGeometry(notes); }, 5s))
      << "the line after Notes stayed with no button after it";
}

// A fullscreen window hides the panel (Cinnamon stops painting it, its buttons stay where they
// were): the lines leave with it and come back when the window leaves fullscreen, told by the
// window system (muffin writes its list of windows anew, and the chrome's input region changes).
TEST_F(CinnamonE2E, AFullscreenWindowTakesTheLinesUntilItLeaves) {
  c().startKestrelle({"mail"});
  QString why;
  ASSERT_TRUE(centred({"mail"}, Desktop::appStart, &why)) << why.toStdString();
  const QString line = "kestrelle-line " + c().desktopFile("mail");
  ASSERT_TRUE(c().openWindow());
  // The window's button in the list and the reads it started over, so that only the fullscreen
  // change is left to tell of.
  ASSERT_TRUE(Desktop::waitFor([&] { return c().buttons().size() > 5; }, 10s));
  QThread::msleep(1500);
  ASSERT_TRUE(c().setFullscreen(true));
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(Desktop::waitFor([&] { return !d().windowGeometry(line); }, 10s))
      << "the line stayed over the fullscreen window";
  std::printf("Cinnamon: the line left with the panel in %lld ms\n",
              static_cast<long long>(clock.elapsed()));
  ASSERT_TRUE(c().setFullscreen(false));
  EXPECT_GE(follow(
                "the panel shown again", {"mail"}, [&] { return c().buttons().size() >= 5; }, &why),
            0)
      << why.toStdString();
  c().closeWindow();
}

// Cinnamon replaced by a new one (as `cinnamon --replace` or a crash and its restart do): the
// lines leave with the old panel and stand in the gaps of the new one, without a poll.
TEST_F(CinnamonE2E, LinesComeBackAfterCinnamonRestarts) {
  c().startKestrelle({"mail"});
  QString why;
  ASSERT_TRUE(centred({"mail"}, Desktop::appStart, &why)) << why.toStdString();
  c().stopShell();
  EXPECT_TRUE(Desktop::waitFor(
      [&] { return !d().windowGeometry("kestrelle-line " + c().desktopFile("mail")); }, 10s))
      << "the line stayed without a panel";
  ASSERT_TRUE(c().startShell()) << c().shellLog().toStdString();
  EXPECT_GE(follow(
                "Cinnamon's restart", {"mail"}, [&] { return c().buttons().size() >= 5; }, &why),
            0)
      << why.toStdString();
}

// Cinnamon's stage takes the pointer over the panel: no X window there hears a click of its own,
// and Kestrelle holds Alt's clicks for its zones while Alt is down.
TEST_F(CinnamonE2E, AltAndAClickAddALineUnderTheDesktopFile) {
  c().startKestrelle({"mail"});
  QString why;
  ASSERT_TRUE(centred({"mail"}, Desktop::appStart, &why)) << why.toStdString();
  const QString web = c().desktopFile("web");
  d().xdotool({"mousemove", "700", "400", "keydown", "alt"});
  const bool zonesShown =
      Desktop::waitFor([&] { return d().visibleTitles("kestrelle-zone ").size() >= 3; }, 5s);
  const std::optional<QRect> zone = d().windowGeometry("kestrelle-zone " + web);
  if (zone) {
    d().xdotool(
        {"mousemove", QString::number(zone->center().x()), QString::number(zone->center().y())});
    QThread::msleep(300);
    saveShot(d().screenshot(), "cinnamon-alt.png");
    d().xdotool({"mousedown", "1", "sleep", "0.2", "mouseup", "1"});
  }
  d().xdotool({"keyup", "alt"});
  ASSERT_TRUE(zonesShown) << "Alt showed no zones";
  ASSERT_TRUE(zone) << "no zone after Web";
  QStringList expected{c().desktopFile("mail"), web};
  expected.sort();
  EXPECT_TRUE(Desktop::waitFor([&] { return c().storedLines() == expected; }, 5s))
      << "the click added no line: " << c().storedLines().join(',').toStdString();
  EXPECT_TRUE(centred({"mail", "web"}, 5s, &why)) << why.toStdString();
}
