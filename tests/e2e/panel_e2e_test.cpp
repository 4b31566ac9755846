// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The status item and the settings panel on the real kestrelle-dock and kestrelle: opening and
// closing from the item, the global colour, sorting the Dock and undoing it, removing every line,
// a second launch, and the item in a real tray. Driven with xdotool, checked through the
// preference files, the window list and screenshots.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QVariantMap>

#include <csignal>
#include <cstdio>
#include <vector>

#include <unistd.h>

#include "desktop.h"
#include "dock_tiles.h"
#include "other_user.h"
#include "platform/single_instance.h"
#include "shots.h"

using namespace std::chrono_literals;

namespace {

const QString kMail = "/Applications/Mail.app";
const QString kSafari = "/Applications/Safari.app";
const QString kApp = "org.kestrelle.Kestrelle";

// Apps of several categories, out of category order.
QVariantMap dockDomain() {
  QVariantList apps;
  for (const char* name : {"Mail", "Safari", "Notes", "Music", "Maps", "Calendar"})
    apps.append(dock_tiles::app(name));
  return {{"persistent-apps", apps}, {"tilesize", qlonglong(48)}, {"orientation", "bottom"}};
}

// Where the panel's controls stand, from its top-left corner (and its bottom for the footer).
const QPoint kRedSwatch(59, 140);
const QPoint kSortButton(60, 255);
const QPoint kUndoButton(215, 255);
// Where Alt is not heard, "Edit Lines…" stands above the sort button.
const QPoint kEditLinesButton(56, 255);
constexpr int kFooterFromBottom = 28;
constexpr int kRemoveAllX = 215;

class Panel {
 public:
  explicit Panel(Desktop& desktop) : d(desktop) {}
  QVariantMap settings() { return d.env().readDomainFile(kApp).toMap(); }
  QStringList dockApps() {
    QStringList names;
    for (const QVariant& tile :
         d.env().readDomainFile("com.apple.dock").toMap().value("persistent-apps").toList())
      names.append(tile.toMap().value("tile-data").toMap().value("file-label").toString());
    return names;
  }
  void click(QPoint at) {
    d.xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.1",
               "click", "1"});
  }
  std::optional<QRect> panel() { return d.windowGeometry("kestrelle-panel"); }
  std::optional<QRect> waitPanel(bool shown) {
    std::optional<QRect> p;
    Desktop::waitFor([&] { return bool(p = panel()) == shown; }, 2s);
    return p;
  }
  void save(const QString& name) { saveShot(d.screenshot(), name); }
  Desktop& d;
};

// A hairline blends into its neighbours: only its hue is asked for.
bool reddish(QColor c) {
  return c.red() > 120 && c.green() < c.red() / 2 && c.blue() < c.red() / 2;
}

TEST(PanelE2E, TheStatusItemsPanelStylesSortsUndoesAndRemovesEverything) {
  Desktop d(/*compositor=*/true);
  ASSERT_TRUE(d.ok()) << "no X display could be started";
  Panel p(d);
  d.env().writeDomainFile("com.apple.dock", dockDomain());
  d.env().writeDomainFile(
      kApp, QVariantMap{{"lineAfter", QStringList{kMail, kSafari}},
                        {"lineStyles", QVariantMap{{kSafari, QVariantMap{{"color", "#34C759FF"}}}}},
                        {"welcomeShown", true}});
  d.dockCommand({"--privacy", "grant", kApp});
  d.startDock();
  d.startApp();
  std::optional<QRect> item;
  ASSERT_TRUE(Desktop::waitFor([&] { return bool(item = d.windowGeometry("kestrelle-status")); },
                               Desktop::appStart));
  std::optional<QRect> mailLine;
  ASSERT_TRUE(Desktop::waitFor(
      [&] { return bool(mailLine = d.windowGeometry("kestrelle-line " + kMail)); }, 3s));
  const std::optional<QRect> safariLine = d.windowGeometry("kestrelle-line " + kSafari);
  ASSERT_TRUE(safariLine);

  // Open, close, and open the same panel again, below the item.
  p.click(item->center());
  std::optional<QRect> panel = p.waitPanel(true);
  ASSERT_TRUE(panel);
  EXPECT_GT(panel->top(), item->bottom());
  EXPECT_EQ(panel->width(), 382);
  p.save("panel-trusted.png");
  p.click(item->center());
  EXPECT_FALSE(p.waitPanel(false));
  p.click(item->center());
  panel = p.waitPanel(true);
  ASSERT_TRUE(panel);

  // The Red swatch: the global colour; lines without a colour of their own follow.
  p.click(panel->topLeft() + kRedSwatch);
  ASSERT_TRUE(Desktop::waitFor(
      [&] { return p.settings().value("lineColor").toString() == "#FF3B30FF"; }, 2s))
      << p.settings().value("lineColor").toString().toStdString() << " panel at " << panel->x()
      << "," << panel->y();
  EXPECT_TRUE(Desktop::waitFor(
      [&] {
        const QImage shot = d.screenshot();
        return reddish(QColor(shot.pixel(mailLine->center() + QPoint(1, 0)))) ||
               reddish(QColor(shot.pixel(mailLine->center())));
      },
      2s));
  const QImage shot = d.screenshot();
  EXPECT_FALSE(reddish(QColor(shot.pixel(safariLine->center()))) ||
               reddish(QColor(shot.pixel(safariLine->center() + QPoint(1, 0)))));

  // Sort: the Dock's list is regrouped and the Dock restarts once; Undo appears and restores it.
  const QStringList before = p.dockApps();
  const qint64 dockPid = d.dockPid();
  p.click(panel->topLeft() + kSortButton);
  ASSERT_TRUE(Desktop::waitFor([&] { return p.dockApps() != before; }, 3s));
  EXPECT_TRUE(Desktop::waitFor([&] { return d.dockPid() != dockPid && d.dockPid() > 0; }, 5s));
  EXPECT_TRUE(p.settings().contains("sortUndo"));
  ASSERT_TRUE(Desktop::waitFor([&] { return !d.listDock().empty(); }, 5s));
  QThread::msleep(700);
  panel = p.waitPanel(true);
  ASSERT_TRUE(panel);
  p.save("panel-after-sort.png");
  p.click(panel->topLeft() + kUndoButton);
  ASSERT_TRUE(Desktop::waitFor([&] { return p.dockApps() == before; }, 3s))
      << p.dockApps().join(',').toStdString();
  ASSERT_TRUE(Desktop::waitFor([&] { return !d.listDock().empty(); }, 5s));

  // Remove All Lines: both values written empty, and the lines go.
  panel = p.waitPanel(true);
  ASSERT_TRUE(panel);
  p.click(QPoint(panel->left() + kRemoveAllX, panel->bottom() - kFooterFromBottom));
  ASSERT_TRUE(Desktop::waitFor(
      [&] {
        const QVariantMap s = p.settings();
        return s.value("lineAfter").toList().isEmpty() && s.contains("lineAfter") &&
               s.value("lineStyles").toMap().isEmpty() && s.contains("lineStyles");
      },
      2s));
  EXPECT_TRUE(Desktop::waitFor([&] { return d.visibleTitles("kestrelle-line ").isEmpty(); }, 2s));

  // A click elsewhere closes the panel; a second launch opens it.
  p.click(QPoint(700, 300));
  EXPECT_FALSE(p.waitPanel(false));
  EXPECT_EQ(d.launchAppAgain(), 0);
  EXPECT_TRUE(p.waitPanel(true));
}

// On a session where Alt is not heard (a Wayland session's XWayland, told by its variables), the
// panel's "Edit Lines…" closes the panel and shows the zones with no key held; a click on a zone
// adds its line, and a click on the status item ends edit mode without opening the panel.
TEST(PanelE2E, WhereAltIsNotHeardEditLinesHoldsEditModeUntilTheItemIsClicked) {
  Desktop d(/*compositor=*/true);
  ASSERT_TRUE(d.ok()) << "no X display could be started";
  Panel p(d);
  d.env().writeDomainFile("com.apple.dock", dockDomain());
  d.env().writeDomainFile(kApp, QVariantMap{{"welcomeShown", true}});
  d.dockCommand({"--privacy", "grant", kApp});
  d.startDock();
  QProcessEnvironment wayland;
  wayland.insert("XDG_SESSION_TYPE", "wayland");
  d.startApp(0, {}, wayland);
  std::optional<QRect> item;
  ASSERT_TRUE(Desktop::waitFor([&] { return bool(item = d.windowGeometry("kestrelle-status")); },
                               Desktop::appStart));
  p.click(item->center());
  const std::optional<QRect> panel = p.waitPanel(true);
  ASSERT_TRUE(panel);
  p.save("panel-edit-lines.png");
  EXPECT_TRUE(d.visibleTitles("kestrelle-zone ").isEmpty());

  p.click(panel->topLeft() + kEditLinesButton);
  EXPECT_FALSE(p.waitPanel(false));
  QStringList zones;
  ASSERT_TRUE(Desktop::waitFor(
      [&] { return (zones = d.visibleTitles("kestrelle-zone ")).size() >= 5; }, 2s))
      << zones.join(',').toStdString();
  ASSERT_TRUE(zones.contains("kestrelle-zone " + kMail)) << zones.join(',').toStdString();
  const std::optional<QRect> mailZone = d.windowGeometry("kestrelle-zone " + kMail);
  ASSERT_TRUE(mailZone);
  p.click(mailZone->center());
  EXPECT_TRUE(Desktop::waitFor(
      [&] { return p.settings().value("lineAfter").toStringList() == QStringList{kMail}; }, 2s));

  p.click(item->center());
  EXPECT_TRUE(Desktop::waitFor([&] { return d.visibleTitles("kestrelle-zone ").isEmpty(); }, 2s));
  QThread::msleep(500);
  EXPECT_FALSE(p.panel()) << "the click that ends edit mode opens no panel";
}

TEST(PanelE2E, ConnectionsThatNeverSpeakDoNotStopASecondLaunch) {
  Desktop d(/*compositor=*/true);
  ASSERT_TRUE(d.ok()) << "no X display could be started";
  Panel p(d);
  d.env().writeDomainFile("com.apple.dock", dockDomain());
  d.env().writeDomainFile(kApp, QVariantMap{{"welcomeShown", true}});
  d.dockCommand({"--privacy", "grant", kApp});
  d.startDock();
  // Few descriptors, so that silent peers held open for good would use them all up.
  constexpr int kAppFdLimit = 256;
  d.startApp(kAppFdLimit);
  ASSERT_TRUE(Desktop::waitFor([&] { return bool(d.windowGeometry("kestrelle-status")); }, 5s));

  std::vector<int> silent;
  for (int i = 0; i < 2 * kAppFdLimit; ++i) {
    const int fd = kestrelle::SingleInstance::connectToPrimary();
    if (fd >= 0) silent.push_back(fd);
    if (i % 32 == 31) QThread::msleep(50);  // let it accept them
  }
  EXPECT_EQ(silent.size(), size_t(2 * kAppFdLimit));
  EXPECT_EQ(d.launchAppAgain(), 0);
  EXPECT_TRUE(p.waitPanel(true));
  EXPECT_TRUE(d.appRunning());
  for (int fd : silent) ::close(fd);
}

TEST(PanelE2E, AnotherUserHoldingTheOldNameStopsNeitherTheAppNorASecondLaunch) {
  Desktop d(/*compositor=*/true);
  ASSERT_TRUE(d.ok()) << "no X display could be started";
  Panel p(d);
  d.env().writeDomainFile("com.apple.dock", dockDomain());
  d.env().writeDomainFile(kApp, QVariantMap{{"welcomeShown", true}});
  d.dockCommand({"--privacy", "grant", kApp});
  // Earlier versions took this name, derived from public facts, and left at once when it was held.
  other_user::OldNameHolder holder;
  ASSERT_TRUE(holder.holding());
  d.startDock();
  d.startApp();
  ASSERT_TRUE(Desktop::waitFor([&] { return bool(d.windowGeometry("kestrelle-status")); }, 5s));
  EXPECT_TRUE(d.appRunning());
  EXPECT_EQ(d.launchAppAgain(), 0);
  EXPECT_TRUE(p.waitPanel(true));
  EXPECT_TRUE(d.appRunning());
}

TEST(PanelE2E, InATrayTheItemIsATrayIcon) {
  Desktop d(/*compositor=*/true);
  ASSERT_TRUE(d.ok()) << "no X display could be started";
  Panel p(d);
  d.env().writeDomainFile("com.apple.dock", dockDomain());
  d.env().writeDomainFile(kApp, QVariantMap{{"welcomeShown", true}});
  d.dockCommand({"--privacy", "grant", kApp});
  QProcess tray;
  tray.setProcessEnvironment(d.environment());
  tray.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
                        "120", "--height", "24"});
  ASSERT_TRUE(tray.waitForStarted(3000));
  QThread::msleep(500);
  d.startDock();
  d.startApp();

  // Our icon lives in the tray's panel; there is no window of our own for the item.
  std::optional<QRect> icon;
  ASSERT_TRUE(Desktop::waitFor([&] { return bool(icon = d.appWindowGeometry("Kestrelle")); }, 3s));
  EXPECT_FALSE(d.windowGeometry("kestrelle-status"));
  EXPECT_LT(icon->top(), 24);
  p.click(icon->center());
  const std::optional<QRect> panel = p.waitPanel(true);
  ASSERT_TRUE(panel);
  EXPECT_GT(panel->top(), icon->bottom());
  p.click(icon->center());
  EXPECT_FALSE(p.waitPanel(false));

  // The tray gone, the X server hands our icon window back to the root: it must not stay there
  // as a stray square, and our own button is back within a second.
  tray.terminate();
  tray.waitForFinished(2000);
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(Desktop::waitFor([&] { return bool(d.windowGeometry("kestrelle-status")); }, 1s))
      << "no button once the tray went";
  std::printf("the button was back %lld ms after the tray ended\n",
              static_cast<long long>(clock.elapsed()));
  EXPECT_FALSE(d.appWindowGeometry("Kestrelle")) << "the tray icon's window stayed on the desktop";
}

}  // namespace
