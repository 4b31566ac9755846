// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The status item in a real desktop's tray: Xfce's panel, whose tray speaks StatusNotifierItem
// over D-Bus and does not tell the icon's place, under Xfce's window manager. A click on the icon
// opens the panel under it; the keyboard goes back to the window that had it when it closes.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <QVariantMap>
#include <cstdio>

#include "desktop.h"
#include "plank_desktop.h"
#include "shots.h"

using namespace std::chrono_literals;

namespace {

const QString kApp = "org.kestrelle.Kestrelle";

QString xdotool(const PlankDesktop& s, const QStringList& args) {
  QProcess p;
  p.setProcessEnvironment(s.environment());
  p.start("xdotool", args);
  p.waitForFinished(10000);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The pixels of the bar that changed between two pictures: where the tray put a new icon.
QRect changedIn(const QImage& before, const QImage& after, const QRect& bar) {
  QRect changed;
  for (int y = bar.top(); y <= bar.bottom(); ++y) {
    for (int x = bar.left(); x <= bar.right(); ++x) {
      if (before.pixel(x, y) != after.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    }
  }
  return changed;
}

TEST(TrayE2E, UnderXfceTheTrayIconOpensThePanelUnderItAndTheKeyboardComesBack) {
  // Xfce's session from the Plank rig, without Plank: the simulated Dock is the one read here.
  PlankDesktop session(PlankDesktop::Session::XfceTray);
  ASSERT_TRUE(session.ok()) << "no X display, bus or Xfce session";
  const std::optional<QRect> panelBar = session.panelBar();
  ASSERT_TRUE(panelBar) << "xfce4-panel did not show its bar";
  const QRect bar = *panelBar;
  Desktop& d = session.desktop();
  d.env().writeDomainFile(kApp, QVariantMap{{"welcomeShown", true}});
  d.dockCommand({"--privacy", "grant", kApp});
  d.startDock();

  // Our icon: what appears in the bar once kestrelle runs.
  QThread::msleep(1000);
  const QImage before = d.screenshot();
  d.startApp();
  QRect icon;
  ASSERT_TRUE(Desktop::waitFor(
      [&] {
        icon = changedIn(before, d.screenshot(), bar);
        return icon.width() >= 8 && icon.height() >= 8;
      },
      10s))
      << "no icon appeared in the tray";
  QThread::msleep(500);
  icon = changedIn(before, d.screenshot(), bar);

  // A window of someone else's that has the keyboard.
  session.startProgram("xmessage", {"-name", "kestrelle-e2e-focus", "typing here"});
  QString other;
  ASSERT_TRUE(Desktop::waitFor(
      [&] {
        other = xdotool(session, {"search", "--onlyvisible", "--classname", "kestrelle-e2e-focus"})
                    .section('\n', 0, 0);
        return !other.isEmpty();
      },
      5s));
  xdotool(session, {"windowactivate", "--sync", other});
  ASSERT_TRUE(Desktop::waitFor([&] { return xdotool(session, {"getwindowfocus"}) == other; }, 3s));

  d.xdotool({"mousemove", QString::number(icon.center().x()), QString::number(icon.center().y()),
             "sleep", "0.2", "click", "1"});
  std::optional<QRect> panel;
  ASSERT_TRUE(
      Desktop::waitFor([&] { return bool(panel = d.windowGeometry("kestrelle-panel")); }, 3s))
      << "no panel after a click on the icon at " << icon.x() << "," << icon.y();
  saveShot(d.screenshot(), "tray-xfce-panel.png");
  // Under the bar, not over it, and around the icon.
  EXPECT_GT(panel->top(), bar.bottom());
  EXPECT_LE(panel->top(), bar.bottom() + 8);
  EXPECT_LE(panel->left(), icon.center().x());
  EXPECT_GE(panel->right(), icon.center().x());

  // Escape closes it; the window that had the keyboard has it again.
  d.xdotool({"key", "Escape"});
  ASSERT_TRUE(Desktop::waitFor([&] { return !d.windowGeometry("kestrelle-panel"); }, 2s));
  EXPECT_TRUE(Desktop::waitFor([&] { return xdotool(session, {"getwindowfocus"}) == other; }, 2s))
      << "the keyboard is with " << xdotool(session, {"getwindowfocus"}).toStdString() << " "
      << xdotool(session, {"getwindowfocus", "getwindowname"}).toStdString() << ", not with "
      << other.toStdString();

  // A second click on the icon closes an open panel rather than opening it again.
  d.xdotool({"click", "1"});
  ASSERT_TRUE(
      Desktop::waitFor([&] { return bool(panel = d.windowGeometry("kestrelle-panel")); }, 3s));
  d.xdotool({"click", "1"});
  EXPECT_TRUE(Desktop::waitFor([&] { return !d.windowGeometry("kestrelle-panel"); }, 2s));
  QThread::msleep(800);
  EXPECT_FALSE(d.windowGeometry("kestrelle-panel"));
}

// Whether the D-Bus tray's watcher is on the session's bus, and the items registered with it.
bool watcherThere(const PlankDesktop& s) {
  return s
      .run("gdbus", {"call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                     "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner",
                     "org.kde.StatusNotifierWatcher"})
      .contains("true");
}
QString registeredItems(const PlankDesktop& s) {
  return s.run("gdbus",
               {"call", "--session", "--dest", "org.kde.StatusNotifierWatcher", "--object-path",
                "/StatusNotifierWatcher", "--method", "org.freedesktop.DBus.Properties.Get",
                "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems"});
}

// A StatusNotifier tray that starts after Kestrelle (a panel that comes late at login, or is
// restarted) takes the item over from our button, as an item of its own, not an embedded window;
// when the tray ends, the button is back within a second. Twice, so the item registers again
// with a tray that comes back.
TEST(TrayE2E, ATrayThatComesLaterTakesTheItemAndTheButtonIsBackWhenItGoes) {
  PlankDesktop session(PlankDesktop::Session::XfceTray);
  ASSERT_TRUE(session.ok()) << "no X display, bus or Xfce session";
  Desktop& d = session.desktop();
  d.env().writeDomainFile(kApp, QVariantMap{{"welcomeShown", true}});
  d.dockCommand({"--privacy", "grant", kApp});
  d.startDock();
  session.run("xfce4-panel", {"--quit"});
  ASSERT_TRUE(Desktop::waitFor([&] { return !watcherThere(session); }, 5s)) << "the panel stayed";
  d.startApp();
  ASSERT_TRUE(Desktop::waitFor([&] { return bool(d.windowGeometry("kestrelle-status")); }, 5s))
      << "no button without a tray";

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    session.startProgram("xfce4-panel", {});
    EXPECT_TRUE(Desktop::waitFor(
        [&] { return watcherThere(session) && !d.windowGeometry("kestrelle-status"); }, 10s))
        << "the tray did not take the item over";
    EXPECT_TRUE(Desktop::waitFor([&] { return registeredItems(session).contains('/'); }, 5s))
        << "no item registered with the tray: " << registeredItems(session).toStdString();
    EXPECT_FALSE(d.appWindowGeometry("Kestrelle")) << "an embedded icon beside a D-Bus tray";

    session.run("xfce4-panel", {"--quit"});
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(Desktop::waitFor([&] { return bool(d.windowGeometry("kestrelle-status")); }, 1s))
        << "the button was not back within a second";
    std::printf("round %d: the button was back %lld ms after the tray ended\n", round,
                static_cast<long long>(clock.elapsed()));
  }
}

}  // namespace
