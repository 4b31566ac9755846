// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "dock/desktop_app_keys.h"
#include "fake_ax.h"
#include "overlay/geometry.h"
#include "platform/atspi/atspi_reply.h"
#include "platform/ax_tree_source.h"
#include "platform/dashtodock/dash_items.h"
#include "platform/plank/plank_client.h"
#include "platform/plank/plank_layout.h"
#include "platform/plank/plank_reply.h"

// What the real Docks answered, recorded by tests/data/hosts/record.sh, run through the same
// reading the app does on every refresh: the host's source, handing the items in the desktop's
// space, then the gaps. Each recording carries the gaps a person sees on that Dock,
// worked out when it was recorded from the Dock's own frames (the simulated Dock), from the
// icons found on a screenshot (Plank) or from the icon squares the shell draws (Dash-to-Dock,
// recorded by tests/data/hosts/record_dash_to_dock.py), so a reader change that misplaces a line
// fails the row of the Dock it breaks.
using namespace kestrelle;

namespace {

struct ExpectedGap {
  QString leftKey;
  double centre = 0;  // along the Dock
  double middle = 0;  // across it
  double length = 0;
};

struct Recording {
  std::vector<QStringList> lines;  // the fields of each line that is not a comment
  std::vector<ExpectedGap> gaps;
};

Recording load(const QString& name, QChar separator) {
  Recording recording;
  QFile file(QStringLiteral(KESTRELLE_HOST_RECORDINGS "/") + name);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return recording;
  while (!file.atEnd()) {
    QString line = QString::fromUtf8(file.readLine());
    if (line.endsWith(QLatin1Char('\n'))) line.chop(1);
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const QStringList fields = line.split(separator);
    if (fields.front() == QLatin1String("gap") && fields.size() == 5)
      recording.gaps.push_back(
          {fields[1], fields[2].toDouble(), fields[3].toDouble(), fields[4].toDouble()});
    else
      recording.lines.push_back(fields);
  }
  return recording;
}

// The app's steps after a read, as AppController::refreshOnce takes them on a one-screen desktop.
std::vector<Gap> gapsOf(const std::vector<DockItem>& items, const QRectF& screen,
                        bool* horizontal) {
  *horizontal = Geometry::isHorizontal(items);
  return Geometry::onScreen(Geometry::gaps(items, *horizontal), *horizontal, {screen});
}

// A `kestrelle-dock --list` dump (key, subrole, x, y, width, height) as the accessibility tree
// the simulated Dock serves, read as its host reads it: a key that is a path comes back as the
// file URL the Dock holds.
std::optional<std::vector<DockItem>> readSimulated(const Recording& recording) {
  FakeAxClient ax;
  const FakeAxClient::Element list = ax.buildDock();
  for (const QStringList& f : recording.lines) {
    if (f.size() != 6) return std::nullopt;
    const QString& key = f[0];
    const QRectF frame(f[2].toDouble(), f[3].toDouble(), f[4].toDouble(), f[5].toDouble());
    if (key.startsWith(QLatin1String("title:"))) {
      ax.addItem(list, key.mid(6), f[1], frame);
    } else {
      const QString url = key.startsWith(QLatin1Char('/'))
                              ? QUrl::fromLocalFile(key).toString(QUrl::FullyEncoded)
                              : key;
      ax.addItem(list, QFileInfo(key).completeBaseName(), f[1], frame, url);
    }
  }
  return AxTreeSource(ax, {}).items();
}

QString unquoted(const QString& setting) {
  QString s = setting;
  s.remove(QLatin1Char('\''));
  return s;
}

// Plank's replies decoded as they arrive off the bus, laid out with the look its settings give.
std::optional<std::vector<DockItem>> readPlank(const Recording& recording) {
  QStringList persistent, transient;
  QHash<QString, QString> settings;
  std::vector<std::pair<QString, QVariantList>> hovers;
  for (const QStringList& f : recording.lines) {
    if (f[0] == QLatin1String("setting") && f.size() == 3)
      settings.insert(f[1], unquoted(f[2]));
    else if (f[0] == QLatin1String("persistent") && f.size() == 2)
      persistent << f[1];
    else if (f[0] == QLatin1String("transient") && f.size() == 2)
      transient << f[1];
    else if (f[0] == QLatin1String("hover") && f.size() == 6)
      hovers.push_back(
          {f[1], {f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5] == QLatin1String("true")}});
  }
  const std::optional<QStringList> launchers = Plank::decodeUris({persistent});
  const std::optional<QStringList> running = Plank::decodeUris({transient});
  if (!launchers || !running) return std::nullopt;

  std::vector<Plank::LayoutInput> inputs;
  for (const QString& uri : *launchers + *running) {
    const auto it = std::find_if(hovers.begin(), hovers.end(),
                                 [&](const auto& hover) { return hover.first == uri; });
    if (it == hovers.end()) return std::nullopt;
    const std::optional<Plank::Hover> hover = Plank::decodeHover(it->second);
    if (!hover) return std::nullopt;
    if (hover->found) inputs.push_back({uri, QPoint(hover->x, hover->y), hover->edge});
  }
  Plank::Look look;
  look.iconSize = settings.value(QStringLiteral("icon-size")).toInt();
  if (settings.value(QStringLiteral("zoom-enabled")) == QLatin1String("true"))
    look.zoomPercent = settings.value(QStringLiteral("zoom-percent")).toInt();

  // As its host serves it between reads: the last read adopted, no bus behind it.
  Plank::Client plank(QDBusConnection(QStringLiteral("recorded-plank")), nullptr);
  plank.adopt(Plank::layout(inputs, look), *launchers + *running);
  return plank.shown();
}

QVariantList one(const QVariant& value) {
  QVariantList arguments;
  arguments.append(value);
  return arguments;
}

// Dash-to-Dock's buttons as the accessibility bus answered them, decoded as they arrive, keyed
// through the recorded favourites and desktop entries, and handed on as the host does.
// At GNOME's scaling-factor 2 the bus speaks the pixels of a 2880x1800 screen, and Qt, at the
// device pixel ratio GNOME's Xft.dpi gives it, places windows on a 1440x900 one.
// With `monitors` above one, the recorded dock stands again on each monitor to the right, as
// Dash-to-Dock's multi-monitor setting shows it: each copy's buttons come after the last's.
std::optional<std::vector<DockItem>> readDashToDock(const Recording& recording, int monitors = 1) {
  double scale = 1;
  QStringList favorites;
  std::vector<DesktopAppKeys::Entry> entries;
  std::vector<Atspi::Button> buttons;
  // Each recorded button's index among the decoded ones (-1: not decoded) and what lies below it.
  std::vector<std::pair<int, std::vector<std::optional<QRect>>>> insides;
  for (const QStringList& f : recording.lines) {
    if (f[0] == QLatin1String("scale") && f.size() == 2) {
      scale = f[1].toDouble();
    } else if (f[0] == QLatin1String("favorite") && f.size() == 2) {
      favorites << f[1];
    } else if (f[0] == QLatin1String("entry") && f.size() == 4) {
      entries.push_back({f[1], f[2], f[3]});
    } else if (f[0] == QLatin1String("button") && f.size() == 6) {
      // The Name property arrives as a variant, which plain() leaves as a list of one.
      const QVariantList name = one(one(f[1]));
      const QVariantList extents =
          one(QVariantList{f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5].toInt()});
      insides.emplace_back();
      if (std::optional<Atspi::Button> button = Atspi::decodeButton(name, extents)) {
        buttons.push_back(*button);
        insides.back().first = int(buttons.size()) - 1;
      }
    } else if (f[0] == QLatin1String("inside") && f.size() == 6 && !insides.empty()) {
      insides.back().second.push_back(Atspi::decodeExtents(
          one(QVariantList{f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5].toInt()})));
    }
  }
  // The icon measured below its button, as the client measures it (older recordings hold no
  // insides: the button's size then decides).
  for (const auto& [index, inside] : insides)
    if (index >= 0)
      buttons[std::size_t(index)].icon =
          DashToDock::iconAmong(buttons[std::size_t(index)].extents, inside);
  const std::size_t recorded = buttons.size();
  for (int monitor = 1; monitor < monitors; ++monitor) {
    for (std::size_t i = 0; i < recorded; ++i) {
      Atspi::Button copy = buttons[i];
      copy.extents.translate(qRound(1440 * scale * monitor), 0);
      if (copy.icon) copy.icon->translate(qRound(1440 * scale * monitor), 0);
      copy.dock = monitor;
      buttons.push_back(copy);
    }
  }
  QStringList names;
  for (const Atspi::Button& button : buttons) names << button.name;
  std::vector<DashToDock::ScreenScale> screens;
  for (int monitor = 0; monitor < monitors; ++monitor)
    screens.push_back(
        {QRect(qRound(1440 * scale * monitor), 0, qRound(1440 * scale), qRound(900 * scale)),
         scale});
  return DashToDock::dockItems(buttons, DesktopAppKeys::keysFor(names, favorites, entries),
                               screens);
}

enum class Host { Simulated, Plank, DashToDock };

struct Row {
  const char* file;
  Host host;
  bool horizontal;
};

void PrintTo(const Row& row, std::ostream* os) {
  *os << row.file;
}

std::string rowName(const ::testing::TestParamInfo<Row>& info) {
  std::string name = QFileInfo(QString::fromLatin1(info.param.file)).baseName().toStdString();
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

class RecordedDock : public ::testing::TestWithParam<Row> {};

TEST_P(RecordedDock, GapsStandWhereTheDockShowsThem) {
  const Row& row = GetParam();
  const bool plank = row.host == Host::Plank;
  const Recording recording =
      load(QString::fromLatin1(row.file), plank ? QLatin1Char(' ') : QLatin1Char('\t'));
  ASSERT_FALSE(recording.lines.empty()) << "no recording " << row.file;
  ASSERT_FALSE(recording.gaps.empty()) << "no expected gaps in " << row.file;

  const std::optional<std::vector<DockItem>> read = row.host == Host::Simulated
                                                        ? readSimulated(recording)
                                                    : plank ? readPlank(recording)
                                                            : readDashToDock(recording);
  ASSERT_TRUE(read);
  bool horizontal = true;
  // record.sh records every Dock on one screen of 1440x900 points.
  const std::vector<Gap> gaps = gapsOf(*read, QRectF(0, 0, 1440, 900), &horizontal);
  EXPECT_EQ(horizontal, row.horizontal);

  ASSERT_EQ(gaps.size(), recording.gaps.size());
  for (std::size_t i = 0; i < gaps.size(); ++i) {
    const ExpectedGap& want = recording.gaps[i];
    // Plank's recordings name items by their URIs; the reader keys a desktop file by its path.
    const QString key = want.leftKey.startsWith(QLatin1String("file:"))
                            ? QUrl(want.leftKey).toLocalFile()
                            : want.leftKey;
    SCOPED_TRACE(::testing::Message() << "gap " << i << " after " << key.toStdString());
    EXPECT_EQ(gaps[i].leftKey, key);
    EXPECT_NEAR(gaps[i].center, want.centre, 0.5);
    EXPECT_NEAR(gaps[i].crossMid(), want.middle, 0.5);
    EXPECT_NEAR(gaps[i].lineLength(), want.length, 0.5);
  }
}

// Dash-to-Dock on two monitors side by side: the host presents a list per dock, and each dock's
// gaps are the recorded ones, the second's a monitor further right; none between the two.
TEST(RecordedDashToDock, ADockOnEachMonitorHasTheRecordedGapsEach) {
  const Recording recording = load(QStringLiteral("dash-to-dock-bottom-48.tsv"), QLatin1Char('\t'));
  const std::optional<std::vector<DockItem>> read = readDashToDock(recording, 2);
  ASSERT_TRUE(read);
  bool horizontal = false;
  const std::vector<Gap> gaps = gapsOf(*read, QRectF(0, 0, 2880, 900), &horizontal);
  EXPECT_TRUE(horizontal);
  const std::size_t n = recording.gaps.size();
  ASSERT_EQ(gaps.size(), 2 * n);
  for (std::size_t i = 0; i < gaps.size(); ++i) {
    const ExpectedGap& want = recording.gaps[i % n];
    const int dock = int(i / n);
    SCOPED_TRACE(::testing::Message() << "gap " << i);
    EXPECT_EQ(gaps[i].dock, dock);
    EXPECT_EQ(gaps[i].leftKey, want.leftKey);
    EXPECT_NEAR(gaps[i].center, want.centre + 1440 * dock, 0.5);
    EXPECT_NEAR(gaps[i].crossMid(), want.middle, 0.5);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, RecordedDock,
    ::testing::Values(Row{"simulated-bottom-48.tsv", Host::Simulated, true},
                      Row{"simulated-bottom-64.tsv", Host::Simulated, true},
                      Row{"simulated-left-48.tsv", Host::Simulated, false},
                      Row{"simulated-bottom-48-spacers.tsv", Host::Simulated, true},
                      Row{"plank-bottom-48.txt", Host::Plank, true},
                      Row{"plank-bottom-32.txt", Host::Plank, true},
                      Row{"plank-left-48.txt", Host::Plank, false},
                      Row{"plank-left-32.txt", Host::Plank, false},
                      Row{"plank-bottom-48-zoom.txt", Host::Plank, true},
                      Row{"dash-to-dock-bottom-48.tsv", Host::DashToDock, true},
                      Row{"dash-to-dock-left-32.tsv", Host::DashToDock, false},
                      Row{"dash-to-dock-bottom-48-scale2.tsv", Host::DashToDock, true},
                      Row{"dash-to-dock-gnome48-bottom-48.tsv", Host::DashToDock, true},
                      Row{"dash-to-dock-gnome48-left-32.tsv", Host::DashToDock, false},
                      Row{"dash-to-dock-gnome48-bottom-48-scale2.tsv", Host::DashToDock, true}),
    rowName);

// Extents in pixels to points: Qt keeps each screen's top-left where the X server has it and
// divides the rest by the screen's ratio, so a button on a second scaled screen is not halved
// towards the first one.
TEST(DashToDockPoints, ExtentsScaleAboutTheTopLeftOfTheirScreen) {
  const std::vector<DashToDock::ScreenScale> twoAtTwo{{QRect(0, 0, 2880, 1800), 2},
                                                      {QRect(2880, 0, 2880, 1800), 2}};
  struct Case {
    const char* what;
    QRect pixels;
    std::vector<DashToDock::ScreenScale> screens;
    QRectF points;
  };
  const Case cases[] = {
      {"no screens known", QRect(893, 1616, 128, 184), {}, QRectF(893, 1616, 128, 184)},
      {"ratio 1", QRect(893, 776, 64, 92), {{QRect(0, 0, 1440, 900), 1}}, QRectF(893, 776, 64, 92)},
      {"first screen at 2", QRect(893, 1616, 128, 184), twoAtTwo, QRectF(446.5, 808, 64, 92)},
      {"second screen at 2", QRect(3773, 1616, 128, 184), twoAtTwo, QRectF(3326.5, 808, 64, 92)},
      {"off every screen", QRect(-500, -500, 128, 184), twoAtTwo, QRectF(-500, -500, 128, 184)},
      {"a ratio of 0",
       QRect(10, 20, 64, 92),
       {{QRect(0, 0, 1440, 900), 0}},
       QRectF(10, 20, 64, 92)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DashToDock::toPoints(c.pixels, c.screens), c.points);
  }
}

// The icon inside a button, from what the shell shows below it: the smallest square big enough
// to be an icon and lying inside the button.
TEST(DashToDockIcon, TheSmallestSquareInsideTheButtonIsTheIcon) {
  const QRect bottom48(558, 814, 60, 84);  // GNOME 48, at the bottom with 48 px icons
  const QRect left32(0, 344, 68, 44);      // GNOME 48, at the left with 32 px icons
  struct Case {
    const char* what;
    QRect button;
    std::vector<std::optional<QRect>> inside;
    std::optional<QRect> icon;
  };
  const Case cases[] = {
      {"the padded box, then the icon's nested actors",
       bottom48,
       {QRect(558, 824, 60, 60), QRect(558, 824, 60, 60), QRect(564, 830, 48, 48),
        QRect(564, 830, 48, 48)},
       QRect(564, 830, 48, 48)},
      {"a running app's dots are no icon",
       bottom48,
       {QRect(558, 824, 60, 60), QRect(564, 830, 48, 48), QRect(585, 892, 6, 6)},
       QRect(564, 830, 48, 48)},
      {"at the left with 32 px icons",
       left32,
       {QRect(20, 350, 32, 32), QRect(2, 362, 4, 4)},
       QRect(20, 350, 32, 32)},
      {"a square reaching past the button is not its icon",
       bottom48,
       {QRect(540, 830, 48, 48), QRect(558, 824, 60, 60)},
       QRect(558, 824, 60, 60)},
      {"labels and boxes that are not square",
       bottom48,
       {QRect(558, 814, 60, 20), QRect(560, 830, 48, 47)},
       std::nullopt},
      {"extents that did not decode",
       bottom48,
       {std::nullopt, QRect(564, 830, 48, 48)},
       QRect(564, 830, 48, 48)},
      {"nothing below the button", bottom48, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DashToDock::iconAmong(c.button, c.inside), c.icon);
  }
}

// The frame the reader is shown: the measured icon where there is one; otherwise the dock's icon
// size centred in the button, or, with no size known, the short side less the padding.
TEST(DashToDockIcon, WithoutAMeasuredIconTheIconSizeDecides) {
  struct Case {
    const char* what;
    QRectF button;
    std::optional<QRectF> icon;
    int iconSize;
    QRectF frame;
  };
  const Case cases[] = {
      {"measured, off the button's centre", QRectF(558, 814, 60, 84), QRectF(564, 830, 48, 48), 48,
       QRectF(564, 830, 48, 48)},
      {"the icon size, centred", QRectF(558, 814, 60, 84), std::nullopt, 48,
       QRectF(564, 832, 48, 48)},
      {"an icon size past the button's short side", QRectF(0, 344, 68, 44), std::nullopt, 64,
       QRectF(12, 344, 44, 44)},
      {"no size known", QRectF(514, 808, 64, 92), std::nullopt, 0, QRectF(522, 830, 48, 48)},
      {"an empty measured icon", QRectF(514, 808, 64, 92), QRectF(), 48, QRectF(522, 830, 48, 48)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DashToDock::iconFrame(c.button, c.icon, c.iconSize), c.frame);
  }
}

}  // namespace
