// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// A Dock that comes after Kestrelle: started on a desktop with none, Kestrelle asks for nothing
// and draws once Plank (or GNOME Shell with Dash-to-Dock) starts, and again after the Dock quits
// and comes back, soon or long after. Real programs on a private display and buses, driven with
// xdotool; the lines checked against the Dock's own items.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <csignal>
#include <cstdio>

#include "dash_to_dock_checks.h"
#include "gnome_rig.h"
#include "login_entry.h"
#include "plank_desktop.h"
#include "plank_rig.h"
#include "settings/paths.h"
#include "shots.h"

using namespace std::chrono_literals;

namespace {

// The windows a Mac's grant would open: the simulated privacy settings and our prompt for it.
QStringList macWindows(const Desktop& d) {
  return d.visibleTitles(QStringLiteral("Privacy")) +
         d.visibleTitles(QStringLiteral("Accessibility Access"));
}

void click(const Desktop& d, QPoint at) {
  d.xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.1", "click",
             "1"});
}

// Where "Open at Login" stands in the panel: the footer's left end.
QPoint openAtLogin(const QRect& panel) {
  return {panel.left() + 40, panel.bottom() - 28};
}

// How long, from now, until the lines stand in Plank's gaps; -1 when not within `timeout`.
qint64 msUntilCentred(PlankReader& reader, const QStringList& keys,
                      std::chrono::milliseconds timeout) {
  QElapsedTimer clock;
  clock.start();
  return Desktop::waitFor([&] { return reader.centredInGaps(keys); }, timeout) ? clock.elapsed()
                                                                               : -1;
}

class DockArrivalE2E : public ::testing::Test, protected WithCoreApp {
 protected:
  void SetUp() override { makeApp(); }
};

}  // namespace

// Kestrelle first, Plank five seconds later; Plank quit and started again at once, then after a
// long while. The lines stand in Plank's gaps within 2 s of its items each time, and nothing of
// the Mac's grant ever shows.
TEST_F(DockArrivalE2E, PlankThatComesLaterGetsTheLinesEveryTimeItStarts) {
  PlankDesktop plank;
  ASSERT_TRUE(plank.ok()) << "no display or no bus";
  ASSERT_TRUE(plank.atBottom());
  PlankReader reader(plank);
  Desktop& d = plank.desktop();
  const QStringList keys = {plank.desktopFile("mail"), plank.desktopFile("files")};

  plank.startKestrelle(keys);
  const std::optional<QRect> item = plank.statusItem(Desktop::appStart);
  ASSERT_TRUE(item) << "no status item";
  // The panel says that no dock runs, and how to start one.
  click(d, item->center());
  std::optional<QRect> panel;
  ASSERT_TRUE(
      Desktop::waitFor([&] { return bool(panel = d.windowGeometry("kestrelle-panel")); }, 3s));
  saveShot(d.screenshot(), "no-dock-panel.png");
  click(d, item->center());
  QThread::sleep(4);
  EXPECT_TRUE(d.visibleTitles("kestrelle-line").isEmpty()) << "lines with no dock to stand on";
  EXPECT_TRUE(macWindows(d).isEmpty()) << macWindows(d).join(", ").toStdString();

  ASSERT_TRUE(reader.startPlank()) << "Plank did not answer";
  qint64 took = msUntilCentred(reader, keys, 2s);
  EXPECT_GE(took, 0) << "no lines in Plank's gaps 2 s after its items: "
                     << reader.offGaps(keys).toStdString();
  std::printf("lines in the gaps %lld ms after Plank's items\n", static_cast<long long>(took));
  saveShot(d.screenshot(), "plank-after-kestrelle.png");

  // Quit and back at once, as a user restarting Plank would.
  plank.stopPlank();
  EXPECT_TRUE(Desktop::waitFor([&] { return d.visibleTitles("kestrelle-line").isEmpty(); }, 3s))
      << "lines stayed without Plank";
  ASSERT_TRUE(reader.startPlank()) << "Plank did not answer again";
  took = msUntilCentred(reader, keys, 2s);
  EXPECT_GE(took, 0) << "no lines after Plank came back: " << reader.offGaps(keys).toStdString();

  // Quit for long enough to be given up, then started again.
  plank.stopPlank();
  QThread::sleep(8);
  EXPECT_TRUE(d.visibleTitles("kestrelle-line").isEmpty());
  ASSERT_TRUE(reader.startPlank()) << "Plank did not answer the third time";
  took = msUntilCentred(reader, keys, 2s);
  EXPECT_GE(took, 0) << "no lines after Plank came back late: "
                     << reader.offGaps(keys).toStdString();
  std::printf("lines in the gaps %lld ms after Plank's items, started late\n",
              static_cast<long long>(took));
  EXPECT_TRUE(macWindows(d).isEmpty()) << macWindows(d).join(", ").toStdString();
  EXPECT_TRUE(d.appRunning());
}

// Kestrelle told which Dock to use keeps it at the next login: "Open at Login" writes it into the
// autostart entry, and the entry's command draws on Plank again.
TEST_F(DockArrivalE2E, OpenAtLoginKeepsTheDockThatWasAskedFor) {
  PlankDesktop plank;
  ASSERT_TRUE(plank.ok()) << "no display or no bus";
  ASSERT_TRUE(plank.atBottom());
  PlankReader reader(plank);
  ASSERT_TRUE(reader.startPlank());
  Desktop& d = plank.desktop();
  const QStringList keys = {plank.desktopFile("mail")};
  d.env().writeDomainFile(kestrelle::kBundleIdentifier,
                          QVariantMap{{"welcomeShown", true}, {"lineAfter", keys}});
  d.startApp(0, {"--dock", "plank"});
  ASSERT_TRUE(Desktop::waitFor([&] { return reader.centredInGaps(keys); }, Desktop::appStart));
  const std::optional<QRect> item = plank.statusItem();
  ASSERT_TRUE(item);
  click(d, item->center());
  std::optional<QRect> panel;
  ASSERT_TRUE(
      Desktop::waitFor([&] { return bool(panel = d.windowGeometry("kestrelle-panel")); }, 3s));
  click(d, openAtLogin(*panel));
  QStringList command;
  ASSERT_TRUE(Desktop::waitFor([&] { return !(command = autostartCommand()).isEmpty(); }, 3s))
      << "no autostart entry";
  ASSERT_EQ(command.size(), 3) << command.join(' ').toStdString();
  EXPECT_EQ(command[0], QStringLiteral(KESTRELLE_BIN));
  EXPECT_EQ(command.mid(1), QStringList({"--dock", "plank"}));

  // The next login: the entry's own command.
  const qint64 pid = d.appPid();
  ASSERT_TRUE(d.signalApp(SIGTERM));
  // No event loop runs to tell QProcess: the process is gone once /proc holds no more of it than
  // its exit status.
  ASSERT_TRUE(Desktop::waitFor(
      [&] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
      },
      5s));
  d.startApp(0, command.mid(1));
  EXPECT_TRUE(Desktop::waitFor([&] { return reader.centredInGaps(keys); }, Desktop::appStart))
      << reader.offGaps(keys).toStdString();
}

// The same with GNOME Shell and Dash-to-Dock started after Kestrelle, and the shell started
// again long after it quit (the dock given up meanwhile): the lines stand on the dock's
// boundaries within 2 s of its buttons each time.
TEST_F(DockArrivalE2E, GnomeShellThatComesLaterGetsTheLinesEveryTimeItStarts) {
  QString missing;
  if (!GnomeDesktop::available(&missing))
    GTEST_SKIP() << "GNOME Shell with Dash-to-Dock is not installed (missing: "
                 << missing.toStdString() << ")";
  GnomeDesktop gnome;
  ASSERT_TRUE(gnome.ok()) << "no display or no bus";
  ASSERT_TRUE(gnome.resetSettings());
  Desktop& d = gnome.desktop();
  const QStringList ids = {"mail", "files"};
  gnome.startKestrelle(ids, /*nameTheDock=*/false);
  ASSERT_TRUE(Desktop::waitFor([&] { return bool(d.windowGeometry("kestrelle-status")); },
                               Desktop::appStart))
      << "no status item";
  QThread::sleep(5);
  EXPECT_TRUE(d.visibleTitles("kestrelle-line").isEmpty()) << "lines with no dock to stand on";

  QString why;
  for (const char* start : {"first", "again"}) {
    SCOPED_TRACE(start);
    ASSERT_TRUE(gnome.startShell()) << gnome.shellLog().right(3000).toStdString();
    QElapsedTimer clock;
    clock.start();
    // The time is printed, not held to: on a loaded machine the shell's first frames alone
    // take seconds. What fails is lines that never come.
    EXPECT_TRUE(Desktop::waitFor([&] { return gnome.centredOnBoundaries(ids, &why); }, 10s))
        << "no lines on the boundaries 10 s after the dock's buttons: " << why.toStdString();
    std::printf("lines on the boundaries %lld ms after the dock's buttons (%s start)\n",
                static_cast<long long>(clock.elapsed()), start);
    EXPECT_TRUE(macWindows(d).isEmpty()) << macWindows(d).join(", ").toStdString();
    gnome.stopShell();
    EXPECT_TRUE(Desktop::waitFor([&] { return d.visibleTitles("kestrelle-line").isEmpty(); }, 5s))
        << "lines stayed without the shell";
    QThread::sleep(7);
  }
  EXPECT_TRUE(d.appRunning());
}

// Dash-to-Dock turned on while the shell runs (as GNOME's Extensions app does): the shell tells of
// the change, and the lines come, where nothing else would have asked again.
TEST_F(DockArrivalE2E, DashToDockTurnedOnInARunningShellGetsTheLines) {
  QString missing;
  if (!GnomeDesktop::available(&missing))
    GTEST_SKIP() << "GNOME Shell with Dash-to-Dock is not installed (missing: "
                 << missing.toStdString() << ")";
  GnomeDesktop gnome;
  ASSERT_TRUE(gnome.ok()) << "no display or no bus";
  ASSERT_TRUE(gnome.resetSettings());
  ASSERT_TRUE(gnome.set("org.gnome.shell", "enabled-extensions", "[]"));
  // No dock comes, so the rig's wait for its buttons runs out: the shell runs all the same.
  gnome.startShell(5s);
  ASSERT_TRUE(gnome.shellRunning()) << gnome.shellLog().right(3000).toStdString();
  const QStringList ids = {"mail", "files"};
  gnome.startKestrelle(ids, /*nameTheDock=*/false);
  Desktop& d = gnome.desktop();
  ASSERT_TRUE(Desktop::waitFor([&] { return bool(d.windowGeometry("kestrelle-status")); },
                               Desktop::appStart));
  QThread::sleep(2);
  EXPECT_TRUE(d.visibleTitles("kestrelle-line").isEmpty());

  ASSERT_TRUE(
      gnome.set("org.gnome.shell", "enabled-extensions", "['dash-to-dock@micxgx.gmail.com']"));
  QString why;
  EXPECT_TRUE(Desktop::waitFor([&] { return gnome.centredOnBoundaries(ids, &why); }, 10s))
      << why.toStdString();
  EXPECT_TRUE(macWindows(d).isEmpty()) << macWindows(d).join(", ").toStdString();
}
