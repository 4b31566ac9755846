// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The real kestrelle-dock and kestrelle on a private X display, checked through the preference
// files, the window list and screenshots.
#include <gtest/gtest.h>

#include <QColor>
#include <QVariantMap>
#include <cmath>
#include <thread>

#include <csignal>

#include "desktop.h"
#include "dock_tiles.h"
#include "settings/paths.h"

using namespace std::chrono_literals;

namespace {

const QString kMail = "/Applications/Mail.app";
const QString kSafari = "/Applications/Safari.app";
const QString kNotes = "/Applications/Notes.app";
const QString kApp = "org.kestrelle.Kestrelle";

QVariantMap dockDomain(int tilesize) {
  return {{"persistent-apps", QVariantList{dock_tiles::app("Mail"), dock_tiles::app("Safari"),
                                           dock_tiles::app("Notes")}},
          {"tilesize", qlonglong(tilesize)},
          {"orientation", "bottom"}};
}

void writeOwnSettings(Desktop& d, const QVariantMap& values) {
  d.env().writeDomainFile(kApp, values);
}

QString lineTitle(const QString& key) {
  return "kestrelle-line " + key;
}

// Where the line after `left` must stand: centred on the gap between the two frames.
double expectedCenter(const Desktop& d, const QString& left, const QString& right) {
  const auto l = d.item(left);
  const auto r = d.item(right);
  if (!l || !r) return -1;
  return (l->frame.right() + r->frame.left()) * 0.5;
}

// The width of the run of bright pixels through a point, along the row: a line's thickness.
int brightRun(const QImage& shot, QPoint at) {
  auto bright = [&](int x) { return QColor(shot.pixel(x, at.y())).lightness() > 200; };
  if (shot.isNull() || !bright(at.x())) return 0;
  int left = at.x();
  int right = at.x();
  while (left > 0 && bright(left - 1)) --left;
  while (right + 1 < shot.width() && bright(right + 1)) ++right;
  return right - left + 1;
}

class LineOverlay : public ::testing::TestWithParam<bool> {};

TEST_P(LineOverlay, FollowsTheDockTheSettingsAndTrust) {
  Desktop d(/*compositor=*/GetParam());
  ASSERT_TRUE(d.ok()) << "no X display could be started";
  d.env().writeDomainFile("com.apple.dock", dockDomain(48));
  writeOwnSettings(d, {{"lineAfter", QStringList{kMail}}, {"lineThickness", 2.0}});
  d.dockCommand({"--privacy", "grant", kApp});
  d.startDock();
  ASSERT_FALSE(d.listDock().empty());
  d.startApp();

  // The line appears, centred on the gap, 10 points wide and 1.227 x 48 - 4 long.
  std::optional<QRect> g;
  ASSERT_TRUE(Desktop::waitFor([&] { return bool(g = d.windowGeometry(lineTitle(kMail))); },
                               Desktop::appStart));
  const double center = expectedCenter(d, kMail, kSafari);
  EXPECT_NEAR(g->x() + g->width() / 2.0, center, 1.0);
  EXPECT_EQ(g->width(), 10);
  EXPECT_NEAR(g->height(), 1.227 * 48 - 4, 1.0);
  const auto mail = d.item(kMail);
  ASSERT_TRUE(mail);
  EXPECT_NEAR(g->y() + g->height() / 2.0, mail->frame.center().y(), 1.0);

  // The line over the Dock, with no dark box around it: beside the 2-point line, inside its
  // 10-point window, the screen shows the Dock, not black.
  QImage shot = d.screenshot();
  ASSERT_FALSE(shot.isNull());
  const QPoint mid = g->center();
  EXPECT_GT(QColor(shot.pixel(mid)).lightness(), 200) << "the line itself is white";
  // The Dock's own background shows just above the line window, where no icon is drawn.
  const QColor dockBackground(shot.pixel(g->left() + 1, g->top() - 1));
  const QColor beside(shot.pixel(g->left() + 1, mid.y()));
  EXPECT_GT(dockBackground.lightness(), 20);
  EXPECT_EQ(beside, dockBackground) << "a dark box stands around the line";
  shot.save(d.env().root() + "/line.png");

  // A thickness written into the domain file by another process is picked up: the window stays
  // 10 points wide, the capsule in it grows from 2 to 5 points (still roomy enough at 48 points
  // that no spacer is wanted).
  EXPECT_NEAR(brightRun(shot, g->center()), 2, 1);
  writeOwnSettings(d, {{"lineAfter", QStringList{kMail}}, {"lineThickness", 5.0}});
  EXPECT_TRUE(
      Desktop::waitFor([&] { return std::abs(brightRun(d.screenshot(), mid) - 5) <= 1; }, 2s));

  // A new tilesize and a Dock restart move the line to the new gap.
  d.env().writeDomainFile("com.apple.dock", dockDomain(64));
  ASSERT_TRUE(d.signalDock(SIGTERM));
  ASSERT_TRUE(Desktop::waitFor(
      [&] {
        const auto m = d.item(kMail);
        return m && std::abs(m->frame.width() - 64) < 0.5;
      },
      5s));
  EXPECT_TRUE(Desktop::waitFor(
      [&] {
        g = d.windowGeometry(lineTitle(kMail));
        return g && std::abs(g->x() + g->width() / 2.0 - expectedCenter(d, kMail, kSafari)) <= 1 &&
               std::abs(g->height() - (1.227 * 64 - 4)) <= 1;
      },
      5s));
  // The restarted Dock mapped its window over everything; the line was raised above it again.
  EXPECT_TRUE(Desktop::waitFor([&] { return brightRun(d.screenshot(), g->center()) >= 4; }, 5s));

  // Revoking trust hides the line at the next tick; granting it brings it back.
  d.dockCommand({"--privacy", "revoke", kApp});
  EXPECT_TRUE(Desktop::waitFor([&] { return !d.windowGeometry(lineTitle(kMail)); }, 5s));
  d.dockCommand({"--privacy", "grant", kApp});
  EXPECT_TRUE(Desktop::waitFor([&] { return bool(d.windowGeometry(lineTitle(kMail))); }, 5s));

  // A Dock that restarts with nothing else changed maps its window over the line, and the line is
  // raised again. The app is held still meanwhile, so no render of its own can do it instead.
  const QPoint lineMid = g->center();
  const qint64 oldDock = d.dockPid();
  ASSERT_TRUE(d.signalApp(SIGSTOP));
  ASSERT_TRUE(d.signalDock(SIGTERM));
  EXPECT_TRUE(Desktop::waitFor(
      [&] { return d.dockPid() > 1 && d.dockPid() != oldDock && !d.listDock().empty(); }, 5s));
  // Its window maps and draws a moment after it answers; the stopped app cannot uncover the line.
  EXPECT_TRUE(Desktop::waitFor([&] { return brightRun(d.screenshot(), lineMid) == 0; }, 5s))
      << "the new Dock should cover the line";
  ASSERT_TRUE(d.signalApp(SIGCONT));
  EXPECT_TRUE(Desktop::waitFor([&] { return brightRun(d.screenshot(), lineMid) >= 4; }, 5s));

  // A Dock that hangs and then dies mid-request leaves kestrelle running, and the line comes
  // back with the next Dock.
  const qint64 hung = d.dockPid();
  ASSERT_TRUE(d.signalDock(SIGSTOP, hung));
  std::this_thread::sleep_for(1500ms);
  EXPECT_TRUE(d.appRunning());
  d.signalDock(SIGKILL, hung);
  EXPECT_TRUE(Desktop::waitFor(
      [&] { return d.dockPid() != hung && bool(d.windowGeometry(lineTitle(kMail))); }, 5s));
  EXPECT_TRUE(d.appRunning());
}

INSTANTIATE_TEST_SUITE_P(Desktops, LineOverlay, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "WithCompositor" : "WithoutCompositor";
                         });

TEST(LineOverlayE2E, StoredLinesWithoutAGapGetNoWindow) {
  Desktop d(/*compositor=*/true);
  ASSERT_TRUE(d.ok());
  d.env().writeDomainFile("com.apple.dock", dockDomain(48));
  // Notes is the last app (a separator follows), the Trash is the Dock's last item, and the
  // third key names nothing in the Dock. Safari's line is the control.
  writeOwnSettings(
      d, {{"lineAfter", QStringList{kNotes, "title:Trash", "/Applications/Missing.app", kSafari}}});
  d.dockCommand({"--privacy", "grant", kApp});
  d.startDock();
  d.startApp();
  ASSERT_TRUE(Desktop::waitFor([&] { return bool(d.windowGeometry(lineTitle(kSafari))); },
                               Desktop::appStart));
  EXPECT_FALSE(d.windowGeometry(lineTitle(kNotes)));
  EXPECT_FALSE(d.windowGeometry(lineTitle("title:Trash")));
  EXPECT_FALSE(d.windowGeometry(lineTitle("/Applications/Missing.app")));
}

}  // namespace
