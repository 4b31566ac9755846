// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Sorting the real Plank from Kestrelle's panel and undoing it: six launchers of four kinds in
// mixed order, grouped as Plank itself reports them, a line after each group but the last, the
// exact order back after Undo, every launcher file unchanged, and the backup written once.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QThread>
#include <csignal>
#include <memory>

#include "desktop.h"
#include "dock/launcher_sort.h"
#include "fifo.h"
#include "plank_desktop.h"
#include "plank_rig.h"
#include "platform/plank/plank_client.h"
#include "platform/plank/plank_settings.h"
#include "settings/paths.h"
#include "shots.h"

using namespace kestrelle;
using namespace std::chrono_literals;

namespace {

// Where the panel's Sort and Undo buttons stand from its top-left corner.
const QPoint kSortButton(60, 255);
const QPoint kUndoButton(215, 255);

const QList<PlankDesktop::App>& sixApps() {
  static const QList<PlankDesktop::App> apps = {{"term", "utilities-terminal"},
                                                {"web", "web-browser"},
                                                {"mail", "mail-read"},
                                                {"game", "applications-games"},
                                                {"chrome", "internet-web-browser"},
                                                {"chat", "internet-chat"}};
  return apps;
}

// Each app's kind, as its desktop entry says; Plank's launcher files are not touched for it.
void addCategories(PlankDesktop& plank) {
  const QHash<QString, QByteArray> kinds{
      {"term", "System;TerminalEmulator;"}, {"web", "Network;WebBrowser;"},
      {"mail", "GTK;Network;Email;"},       {"game", "Game;ArcadeGame;"},
      {"chrome", "Network;WebBrowser;"},    {"chat", "Network;InstantMessaging;X-Chatty;"}};
  for (const QString& app : plank.apps()) {
    QFile f(plank.desktopFile(app));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray entry =
        f.readAll() + "Categories=" + kinds.value(app) + "\n" + "Categories[de]=Office;\n";
    f.close();
    plank.desktop().env().writeRawFile(plank.desktopFile(app), entry);
  }
}

QStringList persistent(QDBusConnection& bus) {
  QDBusMessage call =
      QDBusMessage::createMethodCall("net.launchpad.plank", "/net/launchpad/plank/dock1",
                                     "net.launchpad.plank.Items", "GetPersistentApplications");
  const QDBusMessage reply = bus.call(call, QDBus::Block, 1000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  return reply.arguments().first().toStringList();
}

QMap<QString, QByteArray> launcherFiles() {
  QMap<QString, QByteArray> out;
  QDirIterator it(qEnvironmentVariable("XDG_CONFIG_HOME") + "/plank/dock1/launchers",
                  QDir::Files | QDir::Hidden);
  while (it.hasNext()) {
    QFile f(it.next());
    out.insert(QFileInfo(f).fileName(), f.open(QIODevice::ReadOnly) ? f.readAll() : "?");
  }
  return out;
}

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The line windows stand in the gaps after exactly these launchers, centred.
bool linesAfter(Desktop& d, Plank::Client& client, const QStringList& keys) {
  const std::optional<std::vector<DockItem>> items = client.readItems();
  if (!items || d.visibleTitles("kestrelle-line ").size() != keys.size()) return false;
  for (const QString& key : keys) {
    const std::optional<QRect> line = d.windowGeometry("kestrelle-line " + key);
    if (!line) return false;
    bool centred = false;
    for (std::size_t i = 0; i + 1 < items->size(); ++i) {
      if ((*items)[i].key != key) continue;
      const double gap = ((*items)[i].frame.right() + (*items)[i + 1].frame.left()) / 2;
      centred = std::abs(line->x() + line->width() / 2.0 - gap) <= 1.0;
    }
    if (!centred) return false;
  }
  return true;
}

int red(const QImage& screenshot) {
  const QImage shot = screenshot.convertToFormat(QImage::Format_RGB32);
  int n = 0;
  for (int y = 0; y < shot.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
    for (int x = 0; x < shot.width(); ++x)
      n += qRed(line[x]) > 200 && qGreen(line[x]) < 60 && qBlue(line[x]) < 60 ? 1 : 0;
  }
  return n;
}

void click(Desktop& d, QPoint at) {
  d.xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.1", "click",
             "1"});
}

class PlankSortE2E : public ::testing::Test, protected WithCoreApp {
 protected:
  void SetUp() override { makeApp(); }
};

}  // namespace

TEST_F(PlankSortE2E, PanelSortGroupsPlanksLaunchersAndUndoBringsBackTheExactOrder) {
  PlankDesktop plank(PlankDesktop::Icons::RedSquares, sixApps());
  ASSERT_TRUE(plank.ok()) << "no display or no bus";
  ASSERT_TRUE(plank.atBottom());
  addCategories(plank);
  PlankReader reader(plank);
  QDBusConnection& bus = reader.bus();
  Plank::Client& client = reader.client();
  plank.startPlank();
  auto uri = [&](const QString& app) { return "file://" + plank.desktopFile(app); };
  auto uris = [&](const QStringList& apps) {
    QStringList out;
    for (const QString& app : apps) out.append(uri(app));
    return out;
  };
  const QStringList original = uris({"term", "web", "mail", "game", "chrome", "chat"});
  const QStringList grouped = uris({"web", "chrome", "mail", "chat", "game", "term"});
  ASSERT_TRUE(Desktop::waitFor([&] { return persistent(bus) == original; }, 10s));
  const QMap<QString, QByteArray> files = launcherFiles();
  ASSERT_EQ(files.size(), 6);

  Desktop& d = plank.desktop();
  plank.startKestrelle();
  const std::optional<QRect> item = plank.statusItem(5s);
  ASSERT_TRUE(item);
  auto openPanel = [&] {
    std::optional<QRect> panel = d.windowGeometry("kestrelle-panel");
    if (!panel) click(d, item->center());
    Desktop::waitFor([&] { return bool(panel = d.windowGeometry("kestrelle-panel")); }, 3s);
    return panel;
  };
  ASSERT_TRUE(Desktop::waitFor([&] { return client.readItems().has_value(); }, 5s));
  // Plank answers before it has drawn its icons.
  Desktop::waitFor([&] { return red(d.screenshot()) >= 6 * 40 * 40; }, 5s);
  saveShot(d.screenshot(), "plank-sort-before.png");

  // Sort: Plank shows the groups by itself, and the lines stand after each group but the last.
  std::optional<QRect> panel = openPanel();
  ASSERT_TRUE(panel);
  QElapsedTimer shown;
  shown.start();
  click(d, panel->topLeft() + kSortButton);
  ASSERT_TRUE(Desktop::waitFor([&] { return persistent(bus) == grouped; }, 5s))
      << persistent(bus).join(' ').toStdString();
  const qint64 sortMs = shown.elapsed();
  const QStringList groupEnds{plank.desktopFile("chrome"), plank.desktopFile("chat"),
                              plank.desktopFile("game")};
  EXPECT_TRUE(Desktop::waitFor([&] { return linesAfter(d, client, groupEnds); }, 5s))
      << "no line after each group but the last";
  RecordProperty("sort_to_plank_ms", int(sortMs));
  EXPECT_LT(sortMs, 3000) << "Plank took " << sortMs << " ms to show the new order";
  EXPECT_EQ(launcherFiles(), files);
  const QString backup =
      Paths::applicationSupportDir() + "/Kestrelle/" + QLatin1String(LauncherSort::backupFileName);
  const QByteArray firstBackup = bytesOf(backup);
  ASSERT_FALSE(firstBackup.isEmpty()) << "no backup at " << backup.toStdString();
  saveShot(d.screenshot(), "plank-sort-after.png");

  // Undo: the exact order it found, no line left, the files as they were.
  panel = openPanel();
  ASSERT_TRUE(panel);
  click(d, panel->topLeft() + kUndoButton);
  ASSERT_TRUE(Desktop::waitFor([&] { return persistent(bus) == original; }, 5s))
      << persistent(bus).join(' ').toStdString();
  EXPECT_TRUE(Desktop::waitFor([&] { return linesAfter(d, client, {}); }, 5s));
  EXPECT_EQ(launcherFiles(), files);
  ASSERT_TRUE(Desktop::waitFor([&] { return client.readItems().has_value(); }, 5s));
  Desktop::waitFor([&] { return red(d.screenshot()) >= 6 * 40 * 40; }, 5s);
  saveShot(d.screenshot(), "plank-sort-undone.png");

  // A second sort: the same groups, and the backup still the one from before the first.
  panel = openPanel();
  ASSERT_TRUE(panel);
  click(d, panel->topLeft() + kSortButton);
  ASSERT_TRUE(Desktop::waitFor([&] { return persistent(bus) == grouped; }, 5s));
  EXPECT_EQ(bytesOf(backup), firstBackup);
  EXPECT_EQ(launcherFiles(), files);

  // The Plank running now was started by Kestrelle, not by this test: end it by its pid.
  const QDBusReply<uint> pid = bus.interface()->servicePid("net.launchpad.plank");
  if (pid.isValid() && pid.value() > 1) ::kill(pid_t(pid.value()), SIGTERM);
}

// The desktop entry of a launcher turns into a FIFO that nobody writes into, and the user sorts:
// Kestrelle refuses with an alert and keeps answering a later launch; Plank's list and launcher
// files stay as they were.
TEST_F(PlankSortE2E, AFifoInPlaceOfADesktopEntryRefusesTheSortAndKestrelleKeepsAnswering) {
  PlankDesktop plank(PlankDesktop::Icons::RedSquares, sixApps());
  ASSERT_TRUE(plank.ok()) << "no display or no bus";
  ASSERT_TRUE(plank.atBottom());
  addCategories(plank);
  QDBusConnection bus = plank.bus();
  plank.startPlank();
  ASSERT_TRUE(Desktop::waitFor([&] { return persistent(bus).size() == 6; }, 10s));
  const QMap<QString, QByteArray> files = launcherFiles();
  Desktop& d = plank.desktop();
  plank.startKestrelle();
  const std::optional<QRect> item = plank.statusItem(5s);
  ASSERT_TRUE(item);
  click(d, item->center());
  std::optional<QRect> panel;
  ASSERT_TRUE(
      Desktop::waitFor([&] { return bool(panel = d.windowGeometry("kestrelle-panel")); }, 3s));

  const QString fifo = plank.desktopFile("game");
  ASSERT_TRUE(makeFifo(fifo));
  click(d, panel->topLeft() + kSortButton);
  EXPECT_TRUE(Desktop::waitFor([&] { return bool(d.windowGeometry("Kestrelle")); }, 3s))
      << "no alert";
  QElapsedTimer answered;
  answered.start();
  EXPECT_EQ(d.launchAppAgain(3000), 0);
  EXPECT_LT(answered.elapsed(), 1000) << "Kestrelle was busy for " << answered.elapsed() << " ms";
  EXPECT_TRUE(d.appRunning());
  EXPECT_EQ(launcherFiles(), files);
  EXPECT_TRUE(bytesOf(Paths::applicationSupportDir() + "/Kestrelle/" +
                      QLatin1String(LauncherSort::backupFileName))
                  .isEmpty())
      << "nothing was changed, so nothing was backed up";
  QFile::remove(fifo);
}

// Plank's list empty while it shows its launchers in an order of its own (as before it first saves
// the list, or after launchers were added through its own Add): the order it shows is the one
// Undo brings back, not the launcher files' names.
TEST_F(PlankSortE2E, UndoBringsBackTheOrderPlankShowedWhenItsListWasEmpty) {
  PlankDesktop plank(PlankDesktop::Icons::RedSquares, sixApps());
  ASSERT_TRUE(plank.ok()) << "no display or no bus";
  ASSERT_TRUE(plank.atBottom());
  addCategories(plank);
  QDBusConnection bus = plank.bus();
  plank.startPlank();
  auto uris = [&](const QStringList& apps) {
    QStringList out;
    for (const QString& app : apps) out.append("file://" + plank.desktopFile(app));
    return out;
  };
  const QStringList shown = uris({"term", "web", "mail", "game", "chrome", "chat"});
  ASSERT_TRUE(Desktop::waitFor([&] { return persistent(bus) == shown; }, 10s));
  // A running Plank takes no new list: it goes on showing its order.
  ASSERT_TRUE(plank.set("dock-items", "@as []"));
  QThread::msleep(500);
  ASSERT_EQ(persistent(bus), shown);

  Desktop& d = plank.desktop();
  plank.startKestrelle();
  const std::optional<QRect> item = plank.statusItem(5s);
  ASSERT_TRUE(item);
  auto press = [&](QPoint button) {
    std::optional<QRect> panel = d.windowGeometry("kestrelle-panel");
    if (!panel) click(d, item->center());
    ASSERT_TRUE(
        Desktop::waitFor([&] { return bool(panel = d.windowGeometry("kestrelle-panel")); }, 3s));
    click(d, panel->topLeft() + button);
  };
  press(kSortButton);
  ASSERT_TRUE(Desktop::waitFor(
      [&] {
        return persistent(bus) == uris({"web", "chrome", "mail", "chat", "game", "term"});
      },
      5s))
      << persistent(bus).join(' ').toStdString();
  press(kUndoButton);
  EXPECT_TRUE(Desktop::waitFor([&] { return persistent(bus) == shown; }, 5s))
      << persistent(bus).join(' ').toStdString();

  // The Plank running now was started by Kestrelle, not by this test: end it by its pid.
  const QDBusReply<uint> pid = bus.interface()->servicePid("net.launchpad.plank");
  if (pid.isValid() && pid.value() > 1) ::kill(pid_t(pid.value()), SIGTERM);
}
