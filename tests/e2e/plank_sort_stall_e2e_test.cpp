// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Sorting Plank while dconf's service is stopped: Plank is started again to read its list, so the
// sort waits for dconf a moment at most. Kestrelle keeps answering, the alert says nothing was
// changed, and once dconf runs again Plank's list is as it was, as the alert said.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>

#include "desktop.h"
#include "plank_desktop.h"
#include "plank_rig.h"

using namespace std::chrono_literals;

namespace {

void click(Desktop& d, QPoint at) {
  d.xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.1", "click",
             "1"});
}

// "dock-items" as gsettings, another process, reads it from dconf.
QString dockItems(const PlankDesktop& plank) {
  QProcess p;
  p.setProcessEnvironment(plank.environment());
  p.start(
      "gsettings",
      {"get", "net.launchpad.plank.dock.settings:/net/launchpad/plank/docks/dock1/", "dock-items"});
  return p.waitForFinished(10000) ? QString::fromUtf8(p.readAllStandardOutput()).trimmed()
                                  : QString();
}

class PlankSortStallE2E : public ::testing::Test, protected WithCoreApp {
 protected:
  void SetUp() override { makeApp(); }
};

}  // namespace

TEST_F(PlankSortStallE2E, ASortWhileDconfIsStoppedChangesNothingAndSaysSo) {
  const QList<PlankDesktop::App> apps = {
      {"term", "utilities-terminal"}, {"web", "web-browser"}, {"game", "applications-games"}};
  PlankDesktop plank(PlankDesktop::Icons::RedSquares, apps);
  ASSERT_TRUE(plank.ok()) << "no display or no bus";
  ASSERT_TRUE(plank.atBottom());
  const QHash<QString, QByteArray> kinds{{"term", "System;TerminalEmulator;"},
                                         {"web", "Network;WebBrowser;"},
                                         {"game", "Game;ArcadeGame;"}};
  for (const QString& app : plank.apps()) {
    QFile f(plank.desktopFile(app));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray entry = f.readAll() + "Categories=" + kinds.value(app) + "\n";
    f.close();
    plank.desktop().env().writeRawFile(plank.desktopFile(app), entry);
  }
  plank.startPlank();
  QDBusConnection bus = plank.bus();
  ASSERT_TRUE(Desktop::waitFor([&] { return dockItems(plank).contains("game.dockitem"); }, 10s))
      << dockItems(plank).toStdString();
  const QString before = dockItems(plank);
  const qint64 dconf = bus.interface()->servicePid("ca.desrt.dconf").value();
  ASSERT_GT(dconf, 1);

  Desktop& d = plank.desktop();
  plank.startKestrelle({plank.desktopFile("term")});
  const std::optional<QRect> item = plank.statusItem(5s);
  ASSERT_TRUE(item);
  click(d, item->center());
  std::optional<QRect> panel;
  ASSERT_TRUE(
      Desktop::waitFor([&] { return bool(panel = d.windowGeometry("kestrelle-panel")); }, 3s));
  ASSERT_EQ(::kill(pid_t(dconf), SIGSTOP), 0);
  click(d, panel->topLeft() + QPoint(60, 255));
  QElapsedTimer launch;
  launch.start();
  const int code = d.launchAppAgain(5000, {"--edit"});
  const qint64 answeredMs = launch.elapsed();
  const bool alert = Desktop::waitFor([&] { return bool(d.windowGeometry("Kestrelle")); }, 5s);
  QThread::msleep(3000);
  ASSERT_EQ(::kill(pid_t(dconf), SIGCONT), 0);
  EXPECT_EQ(code, 0) << "Kestrelle did not answer";
  EXPECT_LT(answeredMs, 4000);
  EXPECT_TRUE(alert) << "no alert that nothing was changed";
  // dconf takes the sorted list and the list as it was, in that order.
  QThread::msleep(1000);
  EXPECT_TRUE(Desktop::waitFor([&] { return dockItems(plank) == before; }, 5s))
      << dockItems(plank).toStdString() << " instead of " << before.toStdString();
}
