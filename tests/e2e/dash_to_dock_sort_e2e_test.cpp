// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Sorting GNOME Shell's favourites on the real shell with Dash-to-Dock and its Trash shown: the
// order the dock shows (its buttons on the accessibility bus) is the one written, after the sort
// and after its undo. Dash-to-Dock 75 misplaces icons when several move in one rewrite.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>

#include "gnome_rig.h"
#include "plank_rig.h"
#include "shots.h"

using namespace std::chrono_literals;

namespace {

void click(Desktop& d, QPoint at) {
  d.xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.1", "click",
             "1"});
}

// Seven apps of four kinds in mixed order; the sort moves most of them.
const QList<std::pair<GnomeDesktop::App, QString>>& apps() {
  static const QList<std::pair<GnomeDesktop::App, QString>> list = {
      {{"music", "Music"}, "AudioVideo;Audio;Player;"},
      {{"console", "Console"}, "System;TerminalEmulator;"},
      {{"browser", "Browser"}, "Network;WebBrowser;"},
      {{"email", "Email"}, "GTK;Network;Email;"},
      {{"game", "Game"}, "Game;ArcadeGame;"},
      {{"chrome", "Chrome"}, "Network;WebBrowser;"},
      {{"chat", "Chat"}, "Network;InstantMessaging;"}};
  return list;
}

class DashToDockSortE2E : public ::testing::Test, protected WithCoreApp {
 public:
  static void SetUpTestSuite() {
    if (!GnomeDesktop::available(&missing_)) return;
    gnome_ = new GnomeDesktop();
    if (!gnome_->ok()) return;
    for (const auto& [app, categories] : apps()) gnome_->addApp(app, categories);
    if (!gnome_->setDock("show-trash", "true") || !gnome_->startShell())
      std::printf("GNOME Shell did not come up; its log ends:\n%s\n",
                  qPrintable(gnome_->shellLog()));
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
    ASSERT_TRUE(gnome_ && gnome_->ok() && gnome_->shellRunning()) << "no display, bus or shell";
  }
  void TearDown() override {
    if (gnome_) gnome_->stopKestrelle();
  }

  // The favourites' names in the order the dock shows them, and as favorite-apps has them.
  static QStringList shown() {
    QStringList names;
    for (const GnomeDesktop::Button& b : gnome_->buttons())
      if (b.name != "Trash") names << b.name;
    return names;
  }
  static QStringList written() {
    QStringList names;
    for (QString id : gnome_->favorites()) names << gnome_->nameOf(id.remove(".desktop"));
    return names;
  }
  // The dock shows what favorite-apps holds, and holds on to it for a while: a misplaced icon
  // shows up after the dock's rebuild.
  static ::testing::AssertionResult showsWhatIsWritten(const QStringList& want) {
    bool ok = Desktop::waitFor([&] { return written() == want && shown() == want; }, 10s);
    if (ok) {
      QThread::msleep(1500);
      ok = shown() == want;
    }
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "favorite-apps " << written().join(' ').toStdString() << ", the dock shows "
           << shown().join(' ').toStdString() << ", wanted " << want.join(' ').toStdString();
  }

  static inline GnomeDesktop* gnome_ = nullptr;
  static inline QString missing_;
};

}  // namespace

TEST_F(DashToDockSortE2E, TheDockShowsTheOrderWrittenAfterSortAndAfterUndo) {
  const QPoint sortButton(60, 255);
  const QPoint undoButton(215, 255);
  Desktop& d = gnome_->desktop();
  QStringList original, originalNames;
  for (const auto& [app, categories] : apps()) {
    original << app.id + ".desktop";
    originalNames << app.name;
  }
  ASSERT_TRUE(gnome_->setFavorites(original));
  ASSERT_TRUE(showsWhatIsWritten(originalNames));
  gnome_->startKestrelle({"console"});
  ASSERT_TRUE(Desktop::waitFor([&] { return bool(d.windowGeometry("kestrelle-status")); }, 10s));
  const QRect item = *d.windowGeometry("kestrelle-status");
  auto openPanel = [&] {
    std::optional<QRect> panel = d.windowGeometry("kestrelle-panel");
    if (!panel) click(d, item.center());
    Desktop::waitFor([&] { return bool(panel = d.windowGeometry("kestrelle-panel")); }, 3s);
    return panel;
  };

  // A round at the bottom and one at the left, where Ubuntu keeps its dock.
  for (const char* edge : {"'BOTTOM'", "'LEFT'"}) {
    SCOPED_TRACE(edge);
    ASSERT_TRUE(gnome_->setDock("dock-position", edge));
    ASSERT_TRUE(showsWhatIsWritten(originalNames));
    std::optional<QRect> panel = openPanel();
    ASSERT_TRUE(panel);
    click(d, panel->topLeft() + sortButton);
    EXPECT_TRUE(
        showsWhatIsWritten({"Browser", "Chrome", "Email", "Chat", "Music", "Game", "Console"}));
    panel = openPanel();
    ASSERT_TRUE(panel);
    click(d, panel->topLeft() + undoButton);
    EXPECT_TRUE(showsWhatIsWritten(originalNames));
    EXPECT_TRUE(Desktop::waitFor([&] { return gnome_->favorites() == original; }, 5s));
  }
  ASSERT_TRUE(gnome_->setDock("dock-position", "'BOTTOM'"));
}

// dconf's service stopped for 25 s while a Sort is sent: Kestrelle keeps answering (a second
// launch with --edit is taken at once), an alert says the order waits, and once dconf runs again
// the sorted order is stored, the lines follow it and Undo puts back the exact list.
TEST_F(DashToDockSortE2E, ASortWhileDconfIsStoppedEndsOnceItRunsAndUndoIsExact) {
  const QPoint sortButton(60, 255);
  const QPoint undoButton(215, 255);
  Desktop& d = gnome_->desktop();
  QStringList original;
  for (const auto& [app, categories] : apps()) original << app.id + ".desktop";
  ASSERT_TRUE(gnome_->setFavorites(original));
  QProcess owner;
  owner.setProcessEnvironment(gnome_->environment());
  owner.start("gdbus", {"call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                        "/org/freedesktop/DBus", "--method",
                        "org.freedesktop.DBus.GetConnectionUnixProcessID", "ca.desrt.dconf"});
  ASSERT_TRUE(owner.waitForFinished(5000));
  const QString reply = QString::fromUtf8(owner.readAllStandardOutput());
  const qint64 dconf = reply.section(' ', 1).remove(',').remove(')').trimmed().toLongLong();
  ASSERT_GT(dconf, 1) << reply.toStdString();

  gnome_->startKestrelle({"console"});
  ASSERT_TRUE(Desktop::waitFor([&] { return bool(d.windowGeometry("kestrelle-status")); }, 10s));
  const QRect item = *d.windowGeometry("kestrelle-status");
  auto openPanel = [&] {
    std::optional<QRect> panel = d.windowGeometry("kestrelle-panel");
    if (!panel) click(d, item.center());
    Desktop::waitFor([&] { return bool(panel = d.windowGeometry("kestrelle-panel")); }, 3s);
    return panel;
  };
  std::optional<QRect> panel = openPanel();
  ASSERT_TRUE(panel);
  ASSERT_EQ(::kill(pid_t(dconf), SIGSTOP), 0);
  QElapsedTimer stopped;
  stopped.start();
  click(d, panel->topLeft() + sortButton);
  QElapsedTimer launch;
  launch.start();
  EXPECT_EQ(d.launchAppAgain(5000, {"--edit"}), 0) << "Kestrelle does not answer";
  EXPECT_LT(launch.elapsed(), 2000);
  EXPECT_TRUE(Desktop::waitFor([&] { return bool(d.windowGeometry("Kestrelle")); }, 5s))
      << "no alert that the order waits";
  QThread::msleep(1000);  // drawn
  saveShot(gnome_->screenshot(), "dash-to-dock-sort-waiting.png");
  QThread::msleep(std::max<qint64>(0, 25000 - stopped.elapsed()));
  EXPECT_EQ(gnome_->favorites(), original) << "stored while dconf was stopped";
  ASSERT_EQ(::kill(pid_t(dconf), SIGCONT), 0);

  const QStringList grouped = {"browser.desktop", "chrome.desktop", "email.desktop",
                               "chat.desktop",    "music.desktop",  "game.desktop",
                               "console.desktop"};
  EXPECT_TRUE(Desktop::waitFor([&] { return gnome_->favorites() == grouped; }, 15s))
      << gnome_->favorites().join(' ').toStdString();
  EXPECT_TRUE(Desktop::waitFor([&] { return gnome_->storedLines().size() == 3; }, 5s))
      << gnome_->storedLines().join(' ').toStdString();
  // The alert closed; then Undo from the panel.
  if (const std::optional<QRect> box = d.windowGeometry("Kestrelle")) {
    click(d, box->center());
    d.xdotool({"key", "Return"});
  }
  ASSERT_TRUE(Desktop::waitFor([&] { return !d.windowGeometry("Kestrelle"); }, 5s));
  // The first click after the alert may only bring the agent forward.
  for (int i = 0; i < 3 && !(panel = openPanel()); ++i) QThread::msleep(500);
  ASSERT_TRUE(panel);
  click(d, panel->topLeft() + undoButton);
  EXPECT_TRUE(Desktop::waitFor([&] { return gnome_->favorites() == original; }, 10s))
      << gnome_->favorites().join(' ').toStdString();
  EXPECT_TRUE(Desktop::waitFor(
      [&] { return gnome_->storedLines() == QStringList{gnome_->desktopFile("console")}; }, 5s))
      << gnome_->storedLines().join(' ').toStdString();
}
