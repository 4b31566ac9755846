// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The real Plank on a display and a session bus of the test's own, read through Plank's client
// and the Dock reader: every frame must sit on the icon Plank drew (a solid red square, found on a
// screenshot) and inside Plank's window, at the bottom and the left edge and at two icon sizes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <memory>

#include "desktop.h"
#include "overlay/geometry.h"
#include "plank_desktop.h"
#include "plank_rig.h"
#include "platform/plank/plank_client.h"
#include "platform/plank/plank_settings.h"
#include "platform/plank/plank_watcher.h"
#include "settings/line_settings.h"
#include "settings/paths.h"
#include "settings/prefs_store.h"
#include "shots.h"

using namespace kestrelle;
using namespace std::chrono_literals;

namespace {

bool isRed(QRgb c) {
  return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}

// The bounding box of the red pixels inside `area`; empty when there are none.
QRect redBox(const QImage& shot, const QRect& area) {
  QRect box;
  const QRect r = area.intersected(shot.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
    for (int x = r.left(); x <= r.right(); ++x) {
      if (isRed(line[x])) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

int redPixels(const QImage& shot, const QRect& area) {
  int n = 0;
  const QRect r = area.intersected(shot.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
    for (int x = r.left(); x <= r.right(); ++x) n += isRed(line[x]) ? 1 : 0;
  }
  return n;
}

// The visible windows of kestrelle with their geometry, for a failure's message.
std::string kestrelleWindows(Desktop& d) {
  std::string out;
  for (const QString& title : d.visibleTitles("kestrelle")) {
    const std::optional<QRect> g = d.windowGeometry(title);
    if (!g) continue;
    out += QStringLiteral("\n  %1 at %2,%3 %4x%5")
               .arg(title)
               .arg(g->x())
               .arg(g->y())
               .arg(g->width())
               .arg(g->height())
               .toStdString();
  }
  return out;
}

// How often a thread went to sleep of its own accord: each wake-up after it counts once. A busy
// machine taking the processor away (which the scheduler's own count includes) does not.
std::optional<qint64> wakeUps(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/task/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return std::nullopt;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("voluntary_ctxt_switches:"))
      return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
  }
  return std::nullopt;
}

// Press on `from`, move through the points in small steps, release on the last: as a hand drags.
void drag(Desktop& d, QPoint from, const std::vector<QPoint>& path) {
  QStringList args{"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown",
                   "1"};
  for (const QPoint& p : path)
    args << "sleep"
         << "0.05"
         << "mousemove" << QString::number(p.x()) << QString::number(p.y());
  args << "sleep"
       << "0.1"
       << "mouseup"
       << "1";
  d.xdotool(args);
}

class PlankE2E : public ::testing::Test, protected WithCoreApp {
 protected:
  void SetUp() override { makeApp(); }
};

}  // namespace

TEST_F(PlankE2E, FramesSitOnTheIconsPlankDraws) {
  PlankDesktop plank;
  ASSERT_TRUE(plank.ok()) << "no display or no bus";
  // A dock that stays shown, without zoom, whatever the defaults become.
  ASSERT_TRUE(plank.set("hide-mode", "'none'"));
  ASSERT_TRUE(plank.set("zoom-enabled", "false"));

  PlankReader reader(plank);
  ASSERT_TRUE(reader.settings().available()) << "Plank's schema is not installed";
  QDBusConnection& bus = reader.bus();
  ASSERT_TRUE(bus.isConnected());
  Plank::Client& client = reader.client();
  Plank::Watcher watcher(bus, &reader.settings());
  QSignalSpy spy(&watcher, &Plank::Watcher::changed);

  // Before Plank runs only GSettings can speak: a settings change written by another process
  // reaches the watcher through GLib's main loop.
  ASSERT_TRUE(plank.set("zoom-percent", "160"));
  EXPECT_TRUE(spy.wait(5000));
  EXPECT_FALSE(client.readItems());
  spy.clear();
  plank.startPlank();
  EXPECT_TRUE(spy.wait(10000));  // Plank's name appears on the bus

  std::vector<QString> expectedKeys;
  for (const QString& app : plank.apps()) expectedKeys.push_back(plank.desktopFile(app));

  struct Phase {
    const char* position;
    int size;
  };
  for (const Phase& phase :
       {Phase{"bottom", 48}, Phase{"bottom", 64}, Phase{"left", 64}, Phase{"left", 32}}) {
    SCOPED_TRACE(::testing::Message() << phase.position << ' ' << phase.size);
    spy.clear();
    ASSERT_TRUE(plank.set("position", QStringLiteral("'%1'").arg(phase.position)));
    ASSERT_TRUE(plank.set("icon-size", QString::number(phase.size)));
    EXPECT_TRUE(spy.wait(5000));

    // Wait until Plank has laid itself out anew and the frames read match what is on screen.
    std::vector<DockItem> items;
    QImage shot;
    const bool settled = Desktop::waitFor(
        [&] {
          QCoreApplication::processEvents();
          const std::optional<std::vector<DockItem>> read = client.readItems();
          if (!read || qsizetype(read->size()) != plank.apps().size()) return false;
          items = *read;
          if (items.front().frame.width() != phase.size) return false;
          // A new edge at the same size: the last phase's icons would match until Plank moved.
          const bool alongX = QLatin1String(phase.position) == QLatin1String("bottom");
          const bool laidAlongX = items[1].frame.y() == items[0].frame.y();
          if (alongX != laidAlongX) return false;
          shot = plank.desktop().screenshot().convertToFormat(QImage::Format_RGB32);
          int covered = 0;
          for (const DockItem& item : items) {
            const QRect frame = item.frame.toAlignedRect();
            const QRect box = redBox(shot, frame.adjusted(-6, -6, 6, 6));
            if (box.isEmpty() || std::abs(box.left() - frame.left()) > 2 ||
                std::abs(box.top() - frame.top()) > 2 || std::abs(box.width() - frame.width()) > 1)
              return false;
            covered += redPixels(shot, box);
          }
          // No red anywhere else: no icon the reader missed.
          return covered == redPixels(shot, shot.rect());
        },
        10s);
    if (!settled) {
      for (const DockItem& item : items) {
        const QRect frame = item.frame.toAlignedRect();
        const QRect box = redBox(shot, frame.adjusted(-6, -6, 6, 6));
        ADD_FAILURE() << item.key.toStdString() << " frame " << frame.x() << ',' << frame.y() << ' '
                      << frame.width() << " icon " << box.x() << ',' << box.y() << ' '
                      << box.width() << 'x' << box.height();
      }
      ADD_FAILURE() << "items " << items.size() << ", red pixels " << redPixels(shot, shot.rect());
    }
    ASSERT_TRUE(settled) << "frames never matched the icons on screen";

    std::vector<QString> keys;
    for (const DockItem& item : items) keys.push_back(item.key);
    // Plank's own order; the set of keys is what matters here.
    std::sort(keys.begin(), keys.end());
    std::vector<QString> sorted = expectedKeys;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(keys, sorted);

    const std::optional<QRect> window = plank.dockWindow();
    ASSERT_TRUE(window);
    for (const DockItem& item : items) {
      EXPECT_TRUE(QRectF(*window).contains(item.frame))
          << item.key.toStdString() << " outside the dock window";
    }
    const bool alongX = QLatin1String(phase.position) == QLatin1String("bottom");
    for (std::size_t i = 1; i < items.size(); ++i) {
      // Dock order, one icon and Plank's item padding (a quarter icon) apart.
      const double step = alongX ? items[i].frame.x() - items[i - 1].frame.x()
                                 : items[i].frame.y() - items[i - 1].frame.y();
      EXPECT_NEAR(step, phase.size * 1.25, 1.0);
    }
  }

  // Quitting Plank is heard, and leaves no Dock to read.
  spy.clear();
  plank.stopPlank();
  EXPECT_TRUE(spy.wait(5000));
  EXPECT_FALSE(client.readItems());
}

// Kestrelle itself on the real Plank: it finds Plank by itself, draws its lines centred in
// Plank's gaps, follows a launcher added over D-Bus, adds a line with Alt and a click, and
// follows Plank quitting and coming back.
TEST_F(PlankE2E, KestrelleDrawsAndEditsItsLinesOnPlank) {
  PlankDesktop plank;
  ASSERT_TRUE(plank.ok()) << "no display or no bus";
  ASSERT_TRUE(plank.atBottom());
  PlankReader reader(plank);
  QDBusConnection& bus = reader.bus();
  ASSERT_TRUE(reader.startPlank());

  const QString mail = plank.desktopFile("mail");
  // Plank shows its launchers as mail, web, files, term: the last has no gap after it.
  const QString files = plank.desktopFile("files");
  const QString web = plank.desktopFile("web");
  Desktop& d = plank.desktop();
  plank.startKestrelle({mail, files});

  auto centredInGaps = [&](const QStringList& keys) { return reader.centredInGaps(keys); };
  const bool drawn = Desktop::waitFor([&] { return centredInGaps({mail, files}); }, 10s);
  if (!drawn) {
    for (const DockItem& item : reader.items().value_or(std::vector<DockItem>{}))
      ADD_FAILURE() << item.key.toStdString() << " at " << item.frame.x() << ',' << item.frame.y();
    for (const QString& title : d.visibleTitles("kestrelle")) {
      const std::optional<QRect> g = d.windowGeometry(title);
      ADD_FAILURE() << title.toStdString() << " " << (g ? g->x() : -1) << ',' << (g ? g->y() : -1)
                    << ' ' << (g ? g->width() : -1) << 'x' << (g ? g->height() : -1);
    }
  }
  ASSERT_TRUE(drawn) << "the lines never stood in Plank's gaps";
  auto save = [&](const QString& name) { saveShot(d.screenshot(), name); };
  save("plank-lines.png");

  // A launcher added over D-Bus moves every icon of a centred dock: the lines follow.
  const QString notes = qEnvironmentVariable("XDG_DATA_HOME") + "/applications/notes.desktop";
  d.env().writeRawFile(notes, "[Desktop Entry]\nType=Application\nName=notes\nExec=/bin/true\n");
  const QRect before = *d.windowGeometry("kestrelle-line " + mail);
  QDBusMessage add = QDBusMessage::createMethodCall(
      "net.launchpad.plank", "/net/launchpad/plank/dock1", "net.launchpad.plank.Items", "Add");
  add.setArguments({"file://" + notes});
  ASSERT_EQ(bus.call(add, QDBus::Block, 5000).type(), QDBusMessage::ReplyMessage);
  EXPECT_TRUE(Desktop::waitFor(
      [&] {
        const std::optional<QRect> now = d.windowGeometry("kestrelle-line " + mail);
        return now && now->x() != before.x() && centredInGaps({mail, files});
      },
      3s))
      << "the lines did not follow the new launcher";

  // Alt alone shows a zone in every gap; a click on the one after "web" adds its line, written
  // under its desktop file's path.
  d.xdotool({"keydown", "alt"});
  const bool zonesShown =
      Desktop::waitFor([&] { return d.visibleTitles("kestrelle-zone ").size() >= 3; }, 5s);
  std::optional<QRect> zone = d.windowGeometry("kestrelle-zone " + web);
  if (zone) {
    d.xdotool(
        {"mousemove", QString::number(zone->center().x()), QString::number(zone->center().y())});
    d.xdotool({"click", "1"});
  }
  save("plank-alt.png");
  auto stored = [&] {
    QStringList lines =
        d.env().readDomainFile(kBundleIdentifier).toMap().value("lineAfter").toStringList();
    lines.sort();
    return lines;
  };
  auto sorted = [](QStringList keys) {
    keys.sort();
    return keys;
  };
  if (!zonesShown || !zone) d.xdotool({"keyup", "alt"});
  ASSERT_TRUE(zonesShown) << "Alt showed no zones";
  ASSERT_TRUE(zone) << "no zone after web";
  EXPECT_TRUE(Desktop::waitFor(
      [&] {
        return stored() == sorted({mail, files, web});
      },
      5s))
      << "the click added no line: " << stored().join(',').toStdString();

  // Still with Alt: the line after mail dragged onto the gap after term moves there; the one
  // after term dragged well off the dock is removed.
  const QString term = plank.desktopFile("term");
  const std::optional<QRect> from = d.windowGeometry("kestrelle-zone " + mail);
  const std::optional<QRect> to = d.windowGeometry("kestrelle-zone " + term);
  if (from && to) {
    const QPoint a = from->center();
    const QPoint b = to->center();
    drag(d, a, {a + QPoint(20, 0), (a + b) / 2, b - QPoint(10, 0), b});
  }
  const bool moved = Desktop::waitFor([&] { return stored() == sorted({files, web, term}); }, 5s);
  if (to && moved) {
    const QPoint b = to->center();
    drag(d, b, {b - QPoint(0, 40), b - QPoint(0, 120), b - QPoint(0, 200)});
  }
  const bool removed = moved && Desktop::waitFor(
                                    [&] {
                                      return stored() == sorted({files, web});
                                    },
                                    5s);
  d.xdotool({"keyup", "alt"});
  ASSERT_TRUE(from && to) << "no zone after mail or term:" << kestrelleWindows(d);
  EXPECT_TRUE(moved) << "the drag did not move the line: " << stored().join(',').toStdString();
  EXPECT_TRUE(removed) << "the drag off the dock did not remove the line: "
                       << stored().join(',').toStdString();
  EXPECT_TRUE(Desktop::waitFor(
      [&] {
        return centredInGaps({files, web});
      },
      5s))
      << kestrelleWindows(d);
  EXPECT_TRUE(Desktop::waitFor([&] { return d.visibleTitles("kestrelle-line ").size() == 2; }, 2s))
      << kestrelleWindows(d);

  // Plank killed: the lines go. Plank back: the lines are on their gaps within a second of Plank
  // being there again, its name on the bus and its window mapped.
  ASSERT_TRUE(plank.signalPlank(SIGKILL));
  plank.stopPlank();
  EXPECT_TRUE(Desktop::waitFor([&] { return d.visibleTitles("kestrelle-line ").isEmpty(); }, 3s))
      << "lines stayed over a dock that is gone";
  QElapsedTimer clock;
  clock.start();
  plank.startPlank();
  qint64 named = -1;
  qint64 mapped = -1;
  qint64 back = -1;
  while (clock.elapsed() < 15000 && back < 0) {
    if (named < 0 && bus.interface()->isServiceRegistered("net.launchpad.plank").value())
      named = clock.elapsed();
    if (mapped < 0 && plank.dockWindow()) mapped = clock.elapsed();
    if (named >= 0 && mapped >= 0 && centredInGaps({files, web})) back = clock.elapsed();
    QThread::msleep(10);
  }
  ASSERT_GE(back, 0) << "the lines did not come back with Plank:" << kestrelleWindows(d);
  const qint64 returned = std::max(named, mapped);
  std::printf("Plank back: name %lld ms, window %lld ms, lines %lld ms after its start\n",
              static_cast<long long>(named), static_cast<long long>(mapped),
              static_cast<long long>(back));
  EXPECT_LE(back - returned, 1000)
      << "lines back " << back - returned << " ms after Plank's name and window";
}

// Plank moved to another edge or given another icon size lays every icon out anew: Kestrelle's
// lines follow, centred in the new gaps, at the bottom and the left and at two sizes on each. Left
// alone after that, it stays asleep: no poll wakes it while Plank changes nothing.
TEST_F(PlankE2E, KestrelleLinesFollowPlankToEveryEdgeAndSize) {
  WatchedPlank watched;
  ASSERT_EQ(watched.start(), std::nullopt);
  auto& [plank, reader, watcher, keys] = watched;
  Desktop& d = plank.desktop();
  plank.startKestrelle(keys);

  struct Phase {
    const char* position;
    int size;
  };
  for (const Phase& phase :
       {Phase{"bottom", 48}, Phase{"bottom", 64}, Phase{"left", 48}, Phase{"left", 32}}) {
    SCOPED_TRACE(::testing::Message() << phase.position << ' ' << phase.size);
    ASSERT_TRUE(plank.set("position", QStringLiteral("'%1'").arg(phase.position)));
    ASSERT_TRUE(plank.set("icon-size", QString::number(phase.size)));
    const bool alongX = QLatin1String(phase.position) == QLatin1String("bottom");
    // Plank laid out for this phase (the last one's icons would pass until it moved), and the
    // lines on its gaps.
    const bool followed = Desktop::waitFor(
        [&] {
          const std::optional<std::vector<DockItem>> items = reader.items();
          return items && items->size() == std::size_t(plank.apps().size()) &&
                 items->front().frame.width() == phase.size &&
                 Geometry::isHorizontal(*items) == alongX && reader.centredInGaps(keys);
        },
        10s);
    EXPECT_TRUE(followed) << "the lines did not follow Plank:" << kestrelleWindows(d);
    saveShot(d.screenshot(), QStringLiteral("plank-%1-%2.png").arg(phase.position).arg(phase.size));
  }

  // Asleep beside a Plank that changes nothing: over six seconds its main thread wakes for the
  // resting poll, a slow safety net and the replies it waits for (about ten times). A poll twice a
  // second would wake it twelve times on its own and read Plank twice as often, well past the
  // bound; the margin below it is for replies that arrive one by one on a loaded machine.
  const qint64 pid = d.appPid();
  ASSERT_GT(pid, 0);
  QThread::msleep(1000);
  const std::optional<qint64> before = wakeUps(pid);
  QThread::msleep(6000);
  const std::optional<qint64> after = wakeUps(pid);
  ASSERT_TRUE(before && after);
  std::printf("kestrelle's main thread woke %lld times in 6 s beside an unchanging Plank\n",
              static_cast<long long>(*after - *before));
  EXPECT_LE(*after - *before, 15) << "kestrelle's main thread woke " << *after - *before
                                  << " times in 6 s of nothing";
}

// A Plank that stops answering (SIGSTOP) for ten seconds, while its settings change under it so
// that Kestrelle asks it again and again: the panel still opens and closes at once, and the lines
// are on the new gaps once Plank goes on.
TEST_F(PlankE2E, KestrellesPanelAnswersWhilePlankIsStopped) {
  WatchedPlank watched;
  ASSERT_EQ(watched.start(), std::nullopt);
  auto& [plank, reader, watcher, keys] = watched;
  Desktop& d = plank.desktop();
  ASSERT_TRUE(reader.startKestrelle(keys)) << kestrelleWindows(d);
  const std::optional<QRect> item = plank.statusItem(3s);
  ASSERT_TRUE(item);
  auto click = [&](QPoint at) {
    d.xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.1",
               "click", "1"});
  };
  auto panelShown = [&](bool shown) {
    return Desktop::waitFor([&] { return bool(d.windowGeometry("kestrelle-panel")) == shown; }, 2s);
  };

  ASSERT_TRUE(plank.signalPlank(SIGSTOP));
  QElapsedTimer stopped;
  stopped.start();
  // Heard through dconf, which still runs: Kestrelle reads the stopped Plank.
  EXPECT_TRUE(plank.set("icon-size", "64"));
  int rounds = 0;
  while (stopped.elapsed() < 10000) {
    SCOPED_TRACE(rounds);
    click(item->center());
    const bool opened = panelShown(true);
    click(item->center());
    const bool closed = panelShown(false);
    ++rounds;
    if (!opened || !closed) {
      plank.signalPlank(SIGCONT);
      FAIL() << "the panel did not " << (opened ? "close" : "open") << " while Plank was stopped";
    }
  }
  EXPECT_GE(rounds, 2);
  std::printf("the panel opened and closed %d times in the 10 s Plank was stopped\n", rounds);
  ASSERT_TRUE(plank.signalPlank(SIGCONT));
  EXPECT_TRUE(Desktop::waitFor(
      [&] {
        const std::optional<std::vector<DockItem>> items = reader.items();
        return items && !items->empty() && items->front().frame.width() == 64 &&
               reader.centredInGaps(keys);
      },
      10s))
      << "the lines did not find Plank's new gaps:" << kestrelleWindows(d);
}

// A composited Plank that hides keeps its window where it was and only stops drawing: the lines
// must leave with its icons and come back on their gaps when the pointer at the edge brings it
// back.
TEST_F(PlankE2E, KestrelleLinesLeaveAndComeBackWithAHidingPlank) {
  PlankDesktop plank;
  ASSERT_TRUE(plank.ok()) << "no display or no bus";
  ASSERT_TRUE(plank.atBottom("'auto'"));
  PlankReader reader(plank);
  Desktop& d = plank.desktop();
  // At the bottom edge, over Plank's plate: Plank shows.
  auto toEdge = [&] { d.xdotool({"mousemove", "720", "899"}); };
  auto away = [&] { d.xdotool({"mousemove", "720", "300"}); };
  toEdge();
  ASSERT_TRUE(reader.startPlank());

  const QString mail = plank.desktopFile("mail");
  const QString files = plank.desktopFile("files");
  ASSERT_TRUE(reader.startKestrelle({mail, files}))
      << "the lines never stood in the gaps of the shown Plank";
  saveShot(d.screenshot(), "plank-hide-shown.png");

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    away();
    // Plank draws no icon once hidden, and no line stays over the empty edge.
    const bool gone = Desktop::waitFor(
        [&] {
          return d.visibleTitles("kestrelle-line ").isEmpty() &&
                 redPixels(d.screenshot().convertToFormat(QImage::Format_RGB32),
                           QRect(0, 0, 1440, 900)) == 0;
        },
        5s);
    if (round == 0) saveShot(d.screenshot(), "plank-hide-hidden.png");
    EXPECT_TRUE(gone) << "lines stayed over a hidden Plank: "
                      << d.visibleTitles("kestrelle-line ").join(", ").toStdString();

    toEdge();
    EXPECT_TRUE(Desktop::waitFor(
        [&] {
          return reader.centredInGaps({mail, files});
        },
        5s))
        << "the lines did not come back with Plank";
    if (round == 0) saveShot(d.screenshot(), "plank-hide-back.png");
  }
}

// A zooming Plank grows and moves its icons under the pointer: no line stands over it then, and
// the lines are back on their gaps as soon as the pointer leaves.
TEST_F(PlankE2E, KestrelleLinesStandAsideWhileAZoomingPlankIsHovered) {
  PlankDesktop plank;
  ASSERT_TRUE(plank.ok()) << "no display or no bus";
  ASSERT_TRUE(plank.atBottom("'none'", true));
  ASSERT_TRUE(plank.set("zoom-percent", "200"));
  PlankReader reader(plank);
  Desktop& d = plank.desktop();
  d.xdotool({"mousemove", "720", "300"});
  ASSERT_TRUE(reader.startPlank());

  const QString mail = plank.desktopFile("mail");
  const QString files = plank.desktopFile("files");
  ASSERT_TRUE(reader.startKestrelle({mail, files}))
      << "the lines never stood in the gaps of the resting Plank";
  saveShot(d.screenshot(), "plank-zoom-away.png");
  // Read once Plank has settled where the lines show it.
  const std::vector<DockItem> items = reader.items().value_or(std::vector<DockItem>{});
  ASSERT_EQ(qsizetype(items.size()), plank.apps().size());
  auto red = [&] {
    const QImage shot = d.screenshot().convertToFormat(QImage::Format_RGB32);
    return redPixels(shot, shot.rect());
  };
  const int resting = red();

  for (std::size_t i : {std::size_t(0), items.size() - 1}) {
    SCOPED_TRACE(i);
    // Along the dock the icon's centre; across it the middle of the resting icon, which lies a
    // quarter icon inside the screen's bottom edge.
    const QPoint over(qRound(items[i].frame.center().x()), 900 - 12 - 24);
    d.xdotool({"mousemove", QString::number(over.x()), QString::number(over.y())});
    // Plank really zoomed (its icons cover more red), and no line is left over them.
    EXPECT_TRUE(Desktop::waitFor([&] { return red() > resting * 5 / 4; }, 5s))
        << "Plank did not zoom with the pointer at " << over.x() << ',' << over.y() << ", frame at "
        << items[i].frame.x() << ',' << items[i].frame.y();
    EXPECT_TRUE(Desktop::waitFor([&] { return d.visibleTitles("kestrelle-line ").isEmpty(); }, 5s))
        << "a line stayed over the zoomed icons";
    if (i == 0) saveShot(d.screenshot(), "plank-zoom-over.png");

    d.xdotool({"mousemove", "720", "300"});
    EXPECT_TRUE(Desktop::waitFor(
        [&] {
          return reader.centredInGaps({mail, files});
        },
        5s))
        << "the lines did not come back when the pointer left";
  }
  saveShot(d.screenshot(), "plank-zoom-back.png");
}
