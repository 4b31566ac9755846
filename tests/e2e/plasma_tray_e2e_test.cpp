// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The status item in Plasma's system tray: plasmashell's tray speaks StatusNotifierItem over
// D-Bus, under kwin_x11. A click on the icon, as a user makes it, opens the panel above it.
#include <gtest/gtest.h>

#include <QImage>
#include <QStandardPaths>
#include <QThread>
#include <QVariantMap>

#include "desktop.h"
#include "plank_desktop.h"
#include "shots.h"

using namespace std::chrono_literals;

namespace {

const QString kApp = "org.kestrelle.Kestrelle";

// The pixels of the bar that changed between two pictures: where the tray put a new icon. The
// clock's minute may turn meanwhile: only the changed run nearest the tray's left end counts,
// the leftmost one.
QRect changedIn(const QImage& before, const QImage& after, const QRect& bar) {
  QRect changed;
  for (int x = bar.left(); x <= bar.right(); ++x) {
    bool column = false;
    for (int y = bar.top(); y <= bar.bottom(); ++y) {
      if (before.pixel(x, y) == after.pixel(x, y)) continue;
      changed |= QRect(x, y, 1, 1);
      column = true;
    }
    // A gap of a few columns after a run ends it.
    if (!column && changed.isValid() && x > changed.right() + 4) break;
  }
  return changed;
}

}  // namespace

TEST(PlasmaTrayE2E, TheItemIsAStatusNotifierInPlasmasTrayAndOpensThePanelAboveIt) {
  if (QStandardPaths::findExecutable("plasmashell").isEmpty() ||
      QStandardPaths::findExecutable("kwin_x11").isEmpty())
    GTEST_SKIP() << "Plasma is not installed";
  PlankDesktop session(PlankDesktop::Session::Plasma);
  ASSERT_TRUE(session.ok()) << "no X display, bus or Plasma session";
  const std::optional<QRect> panelBar = session.panelBar();
  ASSERT_TRUE(panelBar) << "plasmashell did not show its panel";
  const QRect bar = *panelBar;
  Desktop& d = session.desktop();
  d.env().writeDomainFile(kApp, QVariantMap{{"welcomeShown", true}});

  // The tray settles (its icons arrive one by one) before the picture our icon is told from.
  QThread::msleep(2000);
  const QImage before = d.screenshot();
  d.startApp();
  QRect icon;
  ASSERT_TRUE(Desktop::waitFor(
      [&] {
        icon = changedIn(before, d.screenshot(), bar);
        return icon.width() >= 8 && icon.height() >= 8;
      },
      15s))
      << "no icon appeared in Plasma's tray";
  QThread::msleep(500);
  icon = changedIn(before, d.screenshot(), bar);
  // A StatusNotifier item, not an embedded window nor our own button.
  EXPECT_TRUE(
      session
          .run("dbus-send",
               {"--session", "--print-reply", "--dest=org.kde.StatusNotifierWatcher",
                "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get",
                "string:org.kde.StatusNotifierWatcher", "string:RegisteredStatusNotifierItems"})
          .contains("StatusNotifierItem"));

  d.xdotool({"mousemove", QString::number(icon.center().x()), QString::number(icon.center().y()),
             "sleep", "0.2", "click", "1"});
  std::optional<QRect> panel;
  ASSERT_TRUE(
      Desktop::waitFor([&] { return bool(panel = d.windowGeometry("kestrelle-panel")); }, 5s))
      << "no panel after a click on the icon at " << icon.x() << "," << icon.y();
  saveShot(d.screenshot(), "tray-plasma-panel.png");
  // Above the bottom panel, not over it, and around the icon.
  EXPECT_LT(panel->bottom(), bar.top());
  EXPECT_GE(panel->bottom(), bar.top() - 16);
  EXPECT_LE(panel->left(), icon.center().x());
  EXPECT_GE(panel->right(), icon.center().x());
}
