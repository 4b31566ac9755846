// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Kestrelle on Plank in the sessions users run: a window manager that frames Plank (xfwm4,
// openbox) or stacks a fullscreen window right above it (mutter), with or without a compositor.
// The lines must stay with Plank in the stacking order (a fullscreen window covers them as it
// covers Plank) and leave and come back with a Plank that hides itself.
//
// CI runs the sessions that catch the most: xfwm4 with its compositor and xfce4-panel, openbox
// without one, and marco, which shows unmanaged windows over a fullscreen one and has no tray, so
// the status item is our own button. KESTRELLE_E2E_ALL_SESSIONS=1 (scripts/desktops.sh) runs every
// session.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QImage>
#include <QThread>
#include <cmath>
#include <memory>

#include "desktop.h"
#include "dock/dock_reader.h"
#include "overlay/geometry.h"
#include "plank_desktop.h"
#include "plank_rig.h"
#include "platform/plank/plank_client.h"
#include "platform/plank/plank_settings.h"
#include "settings/paths.h"
#include "shots.h"

using namespace kestrelle;
using namespace std::chrono_literals;
using Session = PlankDesktop::Session;

namespace {

bool isRed(QRgb c) {
  return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}

// Pixels in `area` that differ from its top-left one: none when a single window covers it all.
int unlike(const QImage& shot, const QRect& area) {
  const QRect r = area.intersected(shot.rect());
  if (r.isEmpty()) return 0;
  const QRgb first = shot.pixel(r.topLeft()) & 0xffffff;
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) n += (shot.pixel(x, y) & 0xffffff) != first;
  }
  return n;
}

int redPixels(const QImage& shot) {
  int n = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) n += isRed(shot.pixel(x, y)) ? 1 : 0;
  }
  return n;
}

bool inCi(Session session) {
  return session == Session::XfceComposited || session == Session::Openbox ||
         session == Session::Marco;
}

class DesktopsE2E : public ::testing::TestWithParam<Session>, protected WithCoreApp {
 protected:
  void SetUp() override {
    if (!inCi(GetParam()) && qEnvironmentVariableIntValue("KESTRELLE_E2E_ALL_SESSIONS") != 1)
      GTEST_SKIP() << "only with KESTRELLE_E2E_ALL_SESSIONS=1 (scripts/desktops.sh)";
    makeApp();
  }
};

class TwoMonitorsE2E : public ::testing::Test, protected WithCoreApp {
 protected:
  void SetUp() override { makeApp(); }
};

}  // namespace

// A fullscreen window over Plank covers every line as it covers Plank, and the status button
// leaves while it is there; they come back when it goes, and a Plank that hides takes its lines
// along and brings them back.
TEST_P(DesktopsE2E, LinesStayWithPlankInTheStackingOrderAndWhenItHides) {
  const QString name = PlankDesktop::sessionName(GetParam());
  PlankDesktop plank(GetParam());
  ASSERT_TRUE(plank.ok()) << "no display, bus or session: " << name.toStdString();
  ASSERT_TRUE(plank.atBottom("'none'"));
  PlankReader reader(plank);
  Desktop& d = plank.desktop();
  auto away = [&] { d.xdotool({"mousemove", "720", "300"}); };
  auto toEdge = [&] { d.xdotool({"mousemove", "720", "899"}); };
  away();
  ASSERT_TRUE(reader.startPlank());
  // A window that was there before the lines: the window manager raises it when it goes
  // fullscreen, within the stack of the windows it manages.
  const qulonglong window = plank.startPlainWindow();
  ASSERT_NE(window, 0u) << "the plain window did not show";

  const QString mail = plank.desktopFile("mail");
  const QString files = plank.desktopFile("files");
  auto centred = [&] { return reader.centredInGaps({mail, files}); };
  ASSERT_TRUE(reader.startKestrelle({mail, files}))
      << "no lines in Plank's gaps under " << name.toStdString();
  saveShot(d.screenshot(), name + "-lines.png");
  // No window manager complains about a line window or the status button (mutter read Qt's
  // transient parent, the application's hidden leader, on each and warned).
  const QString log = plank.sessionLog();
  for (const QString& id : plank.run("xdotool", {"search", "--name", "^kestrelle-(line |status$)"})
                               .split('\n', Qt::SkipEmptyParts)) {
    const QString hex = "0x" + QString::number(id.toULongLong(), 16);
    for (const QString& line : log.split('\n')) {
      EXPECT_FALSE(line.contains(hex) && line.contains("WM_TRANSIENT_FOR"))
          << name.toStdString() << ": " << line.toStdString();
    }
  }

  // Fullscreen over Plank: nothing of Plank's or of the lines shows where they were.
  const std::optional<QRect> dock = plank.dockWindow();
  ASSERT_TRUE(dock);
  std::vector<QRect> lines;
  for (const QString& key : {mail, files})
    lines.push_back(*d.windowGeometry("kestrelle-line " + key));
  // Drawn on screen first, so that their absence below means something.
  EXPECT_TRUE(Desktop::waitFor(
      [&] {
        const QImage shot = d.screenshot().convertToFormat(QImage::Format_RGB32);
        for (const QRect& line : lines)
          if (unlike(shot, line.adjusted(-2, -2, 2, 2)) == 0) return false;
        return true;
      },
      5s))
      << "the line windows are there but not drawn under " << name.toStdString();
  // Where no tray takes the status item, its button leaves with the lines, as a menu bar does.
  const bool button = !d.visibleTitles("kestrelle-status").isEmpty();
  plank.setFullscreen(window, true);
  QString seen;
  auto covered = [&] {
    const QImage shot = d.screenshot().convertToFormat(QImage::Format_RGB32);
    int odd = 0;
    for (const QRect& line : lines) odd += unlike(shot, line.adjusted(-2, -2, 2, 2));
    const int red = redPixels(shot);
    seen = QStringLiteral("%1 pixels unlike their neighbours where the lines were, %2 red")
               .arg(odd)
               .arg(red);
    if (odd > 0 || red > 0) shot.save(d.env().root() + "/uncovered.png");
    return odd == 0 && red == 0;
  };
  const bool hidden = Desktop::waitFor(covered, 8s);
  saveShot(d.screenshot(), name + "-fullscreen.png");
  EXPECT_TRUE(hidden) << "a line shows over the fullscreen window under " << name.toStdString()
                      << ": " << seen.toStdString()
                      << "; stacking, top first: " << d.stackingTitles().join(" | ").toStdString();
  if (button) {
    EXPECT_TRUE(Desktop::waitFor([&] { return d.visibleTitles("kestrelle-status").isEmpty(); }, 3s))
        << "the status button stays over the fullscreen window under " << name.toStdString();
  }
  plank.setFullscreen(window, false);
  const bool back = Desktop::waitFor(centred, 5s);
  if (!back) saveShot(d.screenshot(), name + "-not-back.png");
  EXPECT_TRUE(back) << "the lines did not come back: "
                    << reader.offGaps({mail, files}).toStdString()
                    << "; stacking, top first: " << d.stackingTitles().join(" | ").toStdString();
  if (button) {
    EXPECT_TRUE(
        Desktop::waitFor([&] { return !d.visibleTitles("kestrelle-status").isEmpty(); }, 3s))
        << "the status button did not come back under " << name.toStdString();
  }
  plank.run("wmctrl", {"-i", "-c", QString::number(window)});

  // Plank hides: the lines go with its icons, and come back on their gaps when it shows.
  ASSERT_TRUE(plank.set("hide-mode", "'auto'"));
  const bool gone = Desktop::waitFor(
      [&] {
        return d.visibleTitles("kestrelle-line ").isEmpty() &&
               redPixels(d.screenshot().convertToFormat(QImage::Format_RGB32)) == 0;
      },
      8s);
  saveShot(d.screenshot(), name + "-hidden.png");
  EXPECT_TRUE(gone) << "lines stayed over a hidden Plank: "
                    << d.visibleTitles("kestrelle-line ").join(", ").toStdString();
  toEdge();
  EXPECT_TRUE(Desktop::waitFor(centred, 8s)) << "the lines did not come back with Plank";
  saveShot(d.screenshot(), name + "-shown-again.png");
  away();
}

INSTANTIATE_TEST_SUITE_P(Sessions, DesktopsE2E,
                         ::testing::Values(Session::XfceComposited, Session::Openbox, Session::Xfce,
                                           Session::Mutter, Session::Marco),
                         [](const ::testing::TestParamInfo<Session>& param) {
                           QString n = PlankDesktop::sessionName(param.param);
                           return n.replace('-', '_').toStdString();
                         });

// Plank on the left monitor, then the primary monitor moved to the right one under Kestrelle's
// feet: Plank stays where it is (it does not follow the primary, nor does its `monitor` setting
// move it under the dummy driver), now on the second monitor, and the frames read against the old
// primary must not be shifted by the new one's origin onto the empty monitor.
TEST_F(TwoMonitorsE2E, LinesStayOnPlanksGapsWhenThePrimaryMonitorChanges) {
  PlankDesktop plank(Session::Xcompmgr, 2);
  ASSERT_TRUE(plank.ok()) << "no Xorg with two monitors, or no bus";
  ASSERT_TRUE(plank.atBottom("'none'"));
  PlankReader reader(plank);
  Desktop& d = plank.desktop();
  d.xdotool({"mousemove", "720", "300"});
  ASSERT_TRUE(reader.startPlank());

  const QString mail = plank.desktopFile("mail");
  const QString files = plank.desktopFile("files");
  auto centred = [&] { return reader.centredInGaps({mail, files}); };
  ASSERT_TRUE(reader.startKestrelle({mail, files})) << "no lines in Plank's gaps";
  saveShot(d.screenshot(), "two-monitors-lines.png");

  const std::optional<QRect> dockBefore = plank.dockWindow();
  ASSERT_TRUE(d.xrandr({"--output", "DUMMY1", "--primary"}));
  // Long enough for the screens' change to reach Kestrelle and a refresh to follow; the lines
  // must be on the gaps then and stay there.
  QThread::msleep(1500);
  EXPECT_TRUE(centred()) << "the lines left Plank's gaps when the primary monitor changed";
  EXPECT_TRUE(Desktop::waitFor(centred, 3s));
  EXPECT_EQ(plank.dockWindow(), dockBefore) << "Plank moved: the check above proves nothing";
  saveShot(d.screenshot(), "two-monitors-primary-moved.png");
}
