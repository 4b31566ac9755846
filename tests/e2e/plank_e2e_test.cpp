// The real Plank on a display and a session bus of the test's own, read through Plank's client
// and the Dock reader: every frame must sit on the icon Plank drew (a solid red square, found on a
// screenshot) and inside Plank's window, at the bottom and the left edge and at two icon sizes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <memory>

#include "desktop.h"
#include "dock/dock_reader.h"
#include "plank_desktop.h"
#include "platform/plank/plank_ax_client.h"
#include "platform/plank/plank_settings.h"
#include "platform/plank/plank_watcher.h"
#include "settings/line_settings.h"
#include "settings/paths.h"
#include "settings/prefs_store.h"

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

// Each line stands centred in the gap after its launcher, as Plank lays its icons out now.
bool centredInGaps(Desktop& d, ax::Client& ax, const QStringList& keys) {
  const std::optional<std::vector<DockItem>> items = DockReader::items(ax);
  if (!items) return false;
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

// For a person to look at; never committed.
// Kestrelle started past its welcome with lines stored after these launchers.
void startWithLines(Desktop& d, const QStringList& keys) {
  d.env().writeDomainFile(kBundleIdentifier,
                          QVariantMap{{"lineAfter", keys}, {"welcomeShown", true}});
  d.startApp();
}

void saveShot(Desktop& d, const QString& name) {
  const QString dir = QStringLiteral(KESTRELLE_SHOTS_DIR);
  QDir().mkpath(dir);
  d.screenshot().save(dir + '/' + name);
}

class PlankE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QCoreApplication::instance()) app_ = std::make_unique<QCoreApplication>(argc_, argv_);
  }
  std::unique_ptr<QCoreApplication> app_;
  int argc_ = 1;
  char arg0_[8] = "plank";
  char* argv_[2] = {arg0_, nullptr};
};

}  // namespace

TEST_F(PlankE2E, FramesSitOnTheIconsPlankDraws) {
  PlankDesktop plank;
  ASSERT_TRUE(plank.ok()) << "no display or no bus";
  // A dock that stays shown, without zoom, whatever the defaults become.
  ASSERT_TRUE(plank.set("hide-mode", "'none'"));
  ASSERT_TRUE(plank.set("zoom-enabled", "false"));

  Plank::Settings settings;
  ASSERT_TRUE(settings.available()) << "Plank's schema is not installed";
  QDBusConnection bus = plank.bus();
  ASSERT_TRUE(bus.isConnected());
  Plank::AxClient ax(bus, &settings, [] { return QPoint(0, 0); });
  Plank::Watcher watcher(bus, &settings);
  QSignalSpy spy(&watcher, &Plank::Watcher::changed);

  // Before Plank runs only GSettings can speak: a settings change written by another process
  // reaches the watcher through GLib's main loop.
  ASSERT_TRUE(plank.set("zoom-percent", "160"));
  EXPECT_TRUE(spy.wait(5000));
  EXPECT_FALSE(DockReader::items(ax));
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
          const std::optional<std::vector<DockItem>> read = DockReader::items(ax);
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
  EXPECT_FALSE(DockReader::items(ax));
}

// Kestrelle itself on the real Plank: it finds Plank by itself, draws its lines centred in
// Plank's gaps, follows a launcher added over D-Bus, adds a line with Alt and a click, and
// follows Plank quitting and coming back.
TEST_F(PlankE2E, KestrelleDrawsAndEditsItsLinesOnPlank) {
  PlankDesktop plank;
  ASSERT_TRUE(plank.ok()) << "no display or no bus";
  ASSERT_TRUE(plank.set("hide-mode", "'none'"));
  ASSERT_TRUE(plank.set("zoom-enabled", "false"));
  ASSERT_TRUE(plank.set("position", "'bottom'"));
  ASSERT_TRUE(plank.set("icon-size", "48"));
  Plank::Settings settings;
  QDBusConnection bus = plank.bus();
  Plank::AxClient ax(bus, &settings, [] { return QPoint(0, 0); });
  plank.startPlank();
  ASSERT_TRUE(Desktop::waitFor([&] { return DockReader::items(ax).has_value(); }, 10s));

  const QString mail = plank.desktopFile("mail");
  // Plank shows its launchers as mail, web, files, term: the last has no gap after it.
  const QString files = plank.desktopFile("files");
  const QString web = plank.desktopFile("web");
  Desktop& d = plank.desktop();
  startWithLines(d, {mail, files});

  auto centredInGaps = [&](const QStringList& keys) { return ::centredInGaps(d, ax, keys); };
  const bool drawn = Desktop::waitFor([&] { return centredInGaps({mail, files}); }, 10s);
  if (!drawn) {
    for (const DockItem& item : DockReader::items(ax).value_or(std::vector<DockItem>{}))
      ADD_FAILURE() << item.key.toStdString() << " at " << item.frame.x() << ',' << item.frame.y();
    for (const QString& title : d.visibleTitles("kestrelle")) {
      const std::optional<QRect> g = d.windowGeometry(title);
      ADD_FAILURE() << title.toStdString() << " " << (g ? g->x() : -1) << ',' << (g ? g->y() : -1)
                    << ' ' << (g ? g->width() : -1) << 'x' << (g ? g->height() : -1);
    }
  }
  ASSERT_TRUE(drawn) << "the lines never stood in Plank's gaps";
  auto save = [&](const QString& name) { saveShot(d, name); };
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
  d.xdotool({"keyup", "alt"});
  ASSERT_TRUE(zonesShown) << "Alt showed no zones";
  ASSERT_TRUE(zone) << "no zone after web";
  EXPECT_TRUE(Desktop::waitFor(
      [&] {
        const QVariantMap stored = d.env().readDomainFile(kBundleIdentifier).toMap();
        return stored.value("lineAfter").toStringList().contains(web);
      },
      5s))
      << "the click added no line";
  EXPECT_TRUE(Desktop::waitFor([&] { return centredInGaps({mail, files, web}); }, 5s));

  // Plank quits: the lines go. It comes back: the lines return to their gaps.
  plank.stopPlank();
  EXPECT_TRUE(Desktop::waitFor([&] { return d.visibleTitles("kestrelle-line ").isEmpty(); }, 3s))
      << "lines stayed over a dock that is gone";
  plank.startPlank();
  EXPECT_TRUE(Desktop::waitFor(
      [&] {
        return centredInGaps({mail, files, web});
      },
      10s))
      << "the lines did not come back with Plank";
}

// A composited Plank that hides keeps its window where it was and only stops drawing: the lines
// must leave with its icons and come back on their gaps when the pointer at the edge brings it
// back.
TEST_F(PlankE2E, KestrelleLinesLeaveAndComeBackWithAHidingPlank) {
  PlankDesktop plank;
  ASSERT_TRUE(plank.ok()) << "no display or no bus";
  ASSERT_TRUE(plank.set("hide-mode", "'auto'"));
  ASSERT_TRUE(plank.set("zoom-enabled", "false"));
  ASSERT_TRUE(plank.set("position", "'bottom'"));
  ASSERT_TRUE(plank.set("icon-size", "48"));
  Plank::Settings settings;
  QDBusConnection bus = plank.bus();
  Plank::AxClient ax(bus, &settings, [] { return QPoint(0, 0); });
  Desktop& d = plank.desktop();
  // At the bottom edge, over Plank's plate: Plank shows.
  auto toEdge = [&] { d.xdotool({"mousemove", "720", "899"}); };
  auto away = [&] { d.xdotool({"mousemove", "720", "300"}); };
  toEdge();
  plank.startPlank();
  ASSERT_TRUE(Desktop::waitFor([&] { return DockReader::items(ax).has_value(); }, 10s));

  const QString mail = plank.desktopFile("mail");
  const QString files = plank.desktopFile("files");
  startWithLines(d, {mail, files});
  ASSERT_TRUE(Desktop::waitFor(
      [&] {
        return centredInGaps(d, ax, {mail, files});
      },
      10s))
      << "the lines never stood in the gaps of the shown Plank";
  saveShot(d, "plank-hide-shown.png");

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
    if (round == 0) saveShot(d, "plank-hide-hidden.png");
    EXPECT_TRUE(gone) << "lines stayed over a hidden Plank: "
                      << d.visibleTitles("kestrelle-line ").join(", ").toStdString();

    toEdge();
    EXPECT_TRUE(Desktop::waitFor(
        [&] {
          return centredInGaps(d, ax, {mail, files});
        },
        5s))
        << "the lines did not come back with Plank";
    if (round == 0) saveShot(d, "plank-hide-back.png");
  }
}

// A zooming Plank grows and moves its icons under the pointer: no line stands over it then, and
// the lines are back on their gaps as soon as the pointer leaves.
TEST_F(PlankE2E, KestrelleLinesStandAsideWhileAZoomingPlankIsHovered) {
  PlankDesktop plank;
  ASSERT_TRUE(plank.ok()) << "no display or no bus";
  ASSERT_TRUE(plank.set("hide-mode", "'none'"));
  ASSERT_TRUE(plank.set("zoom-enabled", "true"));
  ASSERT_TRUE(plank.set("zoom-percent", "200"));
  ASSERT_TRUE(plank.set("position", "'bottom'"));
  ASSERT_TRUE(plank.set("icon-size", "48"));
  Plank::Settings settings;
  QDBusConnection bus = plank.bus();
  Plank::AxClient ax(bus, &settings, [] { return QPoint(0, 0); });
  Desktop& d = plank.desktop();
  d.xdotool({"mousemove", "720", "300"});
  plank.startPlank();
  ASSERT_TRUE(Desktop::waitFor([&] { return DockReader::items(ax).has_value(); }, 10s));

  const QString mail = plank.desktopFile("mail");
  const QString files = plank.desktopFile("files");
  startWithLines(d, {mail, files});
  ASSERT_TRUE(Desktop::waitFor(
      [&] {
        return centredInGaps(d, ax, {mail, files});
      },
      10s))
      << "the lines never stood in the gaps of the resting Plank";
  saveShot(d, "plank-zoom-away.png");
  // Read once Plank has settled where the lines show it.
  const std::vector<DockItem> items = DockReader::items(ax).value_or(std::vector<DockItem>{});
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
    if (i == 0) saveShot(d, "plank-zoom-over.png");

    d.xdotool({"mousemove", "720", "300"});
    EXPECT_TRUE(Desktop::waitFor(
        [&] {
          return centredInGaps(d, ax, {mail, files});
        },
        5s))
        << "the lines did not come back when the pointer left";
  }
  saveShot(d, "plank-zoom-back.png");
}
