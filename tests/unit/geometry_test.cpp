// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <gtest/gtest.h>

#include "dock_items.h"

#include "overlay/geometry.h"

using namespace kestrelle;

namespace {

DockItem item(const QString& key, QRectF frame, const char* subrole = "") {
  return dockItem(key, frame, subrole);
}

DockItem separator(QRectF frame) {
  return item("title:", frame, kSeparatorSubrole);
}
DockItem spacer(QRectF frame) {
  return item("title:", frame, kSpacerSubrole);
}

std::vector<QString> keysOf(const std::vector<Gap>& gaps) {
  std::vector<QString> keys;
  for (const Gap& g : gaps) keys.push_back(g.leftKey);
  return keys;
}

}  // namespace

TEST(Gaps, TooFewItemsGiveNone) {
  EXPECT_TRUE(Geometry::gaps({}, true).empty());
  EXPECT_TRUE(Geometry::gaps({item("/A.app", {0, 0, 50, 50})}, true).empty());
}

TEST(Gaps, HorizontalGapLiesBetweenEdgesWithTheLeftItemsCrossExtent) {
  // The right item is taller and lower: only the left item decides the cross extent.
  const auto gaps =
      Geometry::gaps({item("/A.app", {0, 800, 50, 48}), item("/B.app", {60, 790, 50, 70})}, true);
  ASSERT_EQ(gaps.size(), 1u);
  EXPECT_EQ(gaps[0], (Gap{"/A.app", 55, 800, 48, 48, 10}));
}

TEST(Gaps, VerticalGapUsesYForTheMainAxis) {
  const auto gaps =
      Geometry::gaps({item("/A.app", {4, 100, 40, 50}), item("/B.app", {0, 160, 60, 50})}, false);
  ASSERT_EQ(gaps.size(), 1u);
  EXPECT_EQ(gaps[0], (Gap{"/A.app", 155, 4, 40, 40, 10}));
}

TEST(Gaps, SeparatorsEndGapsAndSpacersCarryThem) {
  for (bool horizontal : {true, false}) {
    SCOPED_TRACE(horizontal);
    // Lay the same row along either axis.
    auto at = [horizontal](double main, double length) {
      return horizontal ? QRectF(main, 10, length, 50) : QRectF(10, main, 50, length);
    };
    const std::vector<DockItem> items = {
        item("/A.app", at(0, 50)),   item("/B.app", at(60, 50)), separator(at(120, 10)),
        item("/C.app", at(140, 50)), spacer(at(200, 40)),        item("/D.app", at(250, 50)),
        item("/E.app", at(310, 50)), spacer(at(370, 20)),        separator(at(400, 10)),
        item("/F.app", at(420, 50)),
    };
    const auto gaps = Geometry::gaps(items, horizontal);
    // No gap beside a separator, none after a spacer, none after the last item.
    EXPECT_EQ(keysOf(gaps), (std::vector<QString>{"/A.app", "/C.app", "/D.app", "/E.app"}));
    ASSERT_EQ(gaps.size(), 4u);
    EXPECT_EQ(gaps[0].center, 55);
    EXPECT_EQ(gaps[1].center, 220);  // the middle of the spacer after C
    EXPECT_EQ(gaps[2].center, 305);
    EXPECT_EQ(gaps[3].center, 380);
    EXPECT_EQ(gaps[1].crossMin, 10);
    EXPECT_EQ(gaps[1].crossSpan, 50);
  }
}

TEST(Gap, LineLengthLeavesTheEndInsetsAndNeverGoesNegative) {
  const std::pair<double, double> cases[] = {{50, 46}, {4, 0}, {3, 0}, {0, 0}, {4.5, 0.5}};
  for (const auto& [span, length] : cases) {
    EXPECT_EQ((Gap{"k", 0, 10, span, 0}).lineLength(), length) << span;
  }
  EXPECT_EQ((Gap{"k", 0, 10, 50, 0}).crossMid(), 35);
}

TEST(Geometry, LineHitRectIsAtLeastTenAcrossAndCentred) {
  const Gap gap{"k", 100, 20, 50, 50};  // crossMid 45
  EXPECT_EQ(Geometry::lineHitRect(gap, true, 1, 46), QRectF(95, 22, 10, 46));
  EXPECT_EQ(Geometry::lineHitRect(gap, true, 12, 30), QRectF(94, 30, 12, 30));
  EXPECT_EQ(Geometry::lineHitRect(gap, false, 1, 46), QRectF(22, 95, 46, 10));
  EXPECT_EQ(Geometry::lineHitRect(gap, false, 12, 30), QRectF(30, 94, 30, 12));
}

TEST(Geometry, ZoneRectIsAFourteenPointStripOverTheCrossExtent) {
  const Gap gap{"k", 100, 20, 50, 50};
  EXPECT_EQ(Geometry::zoneRect(gap, true), QRectF(93, 20, 14, 50));
  EXPECT_EQ(Geometry::zoneRect(gap, false), QRectF(20, 93, 50, 14));
}

TEST(Geometry, TheDocksFramesMoveIntoTheDesktopOnceByThePrimaryScreensPosition) {
  // A 1440x900 primary screen to the right of and below another screen: the desktop's origin is
  // the other screen's corner, so every frame shifts by the primary's position and nothing else.
  const QPointF primary(1920, 180);
  EXPECT_EQ(Geometry::toDesktop(QRectF(100, 841, 30, 59), primary), QRectF(2020, 1021, 30, 59));
  EXPECT_EQ(Geometry::toDesktop(QRectF(100, 841, 30, 59), QPointF()), QRectF(100, 841, 30, 59));

  std::vector<DockItem> items(2);
  items[0].key = "a";
  items[0].frame = QRectF(0, 841, 48, 59);
  items[1].key = "b";
  items[1].frame = QRectF(49, 841, 48, 59);
  const std::vector<DockItem> moved = Geometry::toDesktop(items, primary);
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_EQ(moved[1].key, "b");
  EXPECT_EQ(moved[1].frame, QRectF(1969, 1021, 48, 59));
  // Gaps measured on the moved items stand where the windows go.
  EXPECT_DOUBLE_EQ(Geometry::gaps(moved, true)[0].center, 1920 + 48.5);
}

TEST(Geometry, OrientationFromTheFirstTwoItems) {
  auto twoAt = [](double secondY) {
    return std::vector<DockItem>{item("/A.app", {0, 100, 50, 50}),
                                 item("/B.app", {60, secondY, 50, 50})};
  };
  EXPECT_TRUE(Geometry::isHorizontal({}));
  EXPECT_TRUE(Geometry::isHorizontal({item("/A.app", {0, 0, 50, 50})}));
  EXPECT_TRUE(Geometry::isHorizontal(twoAt(100.5)));
  EXPECT_TRUE(Geometry::isHorizontal(twoAt(99.01)));
  EXPECT_FALSE(Geometry::isHorizontal(twoAt(101)));  // exactly one point apart
  EXPECT_FALSE(Geometry::isHorizontal(twoAt(160)));
  // Middles, not top edges: a taller second item on the same row is still horizontal.
  EXPECT_TRUE(
      Geometry::isHorizontal({item("/A.app", {0, 100, 50, 50}), item("/B.app", {60, 90, 50, 70})}));
}

TEST(Geometry, IconSizeSkipsSeparatorsAndSpacers) {
  EXPECT_FALSE(Geometry::iconSize({}));
  EXPECT_FALSE(Geometry::iconSize({separator({0, 0, 10, 60}), spacer({0, 0, 60, 60})}));
  EXPECT_EQ(Geometry::iconSize({spacer({0, 0, 60, 60}), separator({0, 0, 10, 60}),
                                item("/A.app", {0, 0, 48, 52}), item("/B.app", {0, 0, 20, 20})}),
            48);
}

TEST(Geometry, UnionEnclosesEveryFrame) {
  EXPECT_TRUE(Geometry::unionOfFrames({}).isNull());
  EXPECT_EQ(
      Geometry::unionOfFrames({item("/A.app", {10, 800, 50, 50}), separator({70, 795, 10, 60}),
                               item("/B.app", {300, 800, 0, 0})}),
      QRectF(10, 795, 290, 60));
}

TEST(Geometry, OnlyGapsOnAScreenRemain) {
  // Desktop space, with the primary screen at the origin.
  const QRectF primary(0, 0, 1440, 900);
  const std::vector<QRectF> alone{primary};
  const std::vector<QRectF> below{primary, QRectF(0, 900, 1920, 1080)};
  const std::vector<QRectF> right{primary, QRectF(1440, -200, 1920, 1080)};
  const std::vector<QRectF> left{primary, QRectF(-1920, 0, 1920, 1080)};
  const std::vector<QRectF> none;
  struct Case {
    const char* name;
    const std::vector<QRectF>& screens;
    bool horizontal;
    double center;
    double crossMin;
    bool shown;
  };
  const Case cases[] = {
      {"bottom Dock in place", alone, true, 500, 841, true},
      {"bottom Dock sliding out, partly on", alone, true, 500, 880, true},
      {"half a point still shows", alone, true, 500, 899.5, true},
      {"bottom Dock wholly below the screen", alone, true, 500, 900, false},
      {"far below", alone, true, 500, 960, false},
      {"wholly above", alone, true, 500, -59, false},
      {"left Dock in place", alone, false, 400, 0, true},
      {"left Dock sliding out, one point on", alone, false, 400, -58, true},
      {"left Dock gone off the left edge", alone, false, 400, -59, false},
      {"right Dock gone off the right edge", alone, false, 400, 1440, false},
      {"right Dock sliding in", alone, false, 400, 1400, true},
      {"bottom Dock on the screen below", below, true, 900, 1921, true},
      {"bottom Dock slid off the screen below", below, true, 900, 1980, false},
      {"bottom Dock on the primary, a screen below", below, true, 500, 841, true},
      // Across, the screen below covers x 1440..1920 too; along, the gap is on neither.
      {"right Dock slid off the primary, a wider screen below", below, false, 450, 1440, false},
      {"left Dock on the screen to the right", right, false, 400, 1440, true},
      {"left Dock on the right screen, above the primary", right, false, -100, 1440, true},
      {"right Dock on the screen to the right", right, false, 400, 3301, true},
      {"right Dock slid off the screen to the right", right, false, 400, 3360, false},
      // Below the primary but beside the screen to the right: off every screen.
      {"bottom Dock slid off the primary, a taller screen right", right, true, 500, 900, false},
      {"bottom Dock on the taller screen to the right", right, true, 2000, 821, true},
      {"left Dock on the screen to the left", left, false, 500, -1920, true},
      {"left Dock slid off the screen to the left", left, false, 500, -1979, false},
      {"no screens at all", none, true, 500, 841, false},
  };
  for (const Case& c : cases) {
    Gap g;
    g.leftKey = QString::fromLatin1(c.name);
    g.center = c.center;
    g.crossMin = c.crossMin;
    g.crossSpan = 59;
    const auto kept = Geometry::onScreen({g}, c.horizontal, c.screens);
    EXPECT_EQ(kept.size(), c.shown ? 1u : 0u) << c.name;
  }
}

// A dock on each of two monitors, as one list of items marked by dock: each dock has its own
// gaps, none lies between the last icon of one and the first of the next, and each dock has its
// own rectangle.
TEST(Gaps, EachMonitorsDockHasItsOwnAndNoneLiesBetweenThem) {
  const auto on = [](DockItem i, int dock) {
    i.dock = dock;
    return i;
  };
  const std::vector<DockItem> items = {
      on(item("/A.app", {548, 830, 48, 48}), 0), on(item("/B.app", {616, 830, 48, 48}), 0),
      on(item("/A.app", {1988, 830, 48, 48}), 1), on(item("/B.app", {2056, 830, 48, 48}), 1)};
  const auto gaps = Geometry::gaps(items, true);
  ASSERT_EQ(gaps.size(), 2u);
  EXPECT_EQ(gaps[0], (Gap{"/A.app", 606, 830, 48, 48, 20, 0}));
  EXPECT_EQ(gaps[1], (Gap{"/A.app", 2046, 830, 48, 48, 20, 1}));
  EXPECT_EQ(Geometry::dockRect(items, 1), QRectF(1988, 830, 116, 48));
  EXPECT_EQ(Geometry::dockRect(items, 2), QRectF());

  // The first dock with one icon says nothing of the orientation: the icons of two monitors'
  // docks differ in height only by where the monitors stand.
  const std::vector<DockItem> lone = {on(item("/A.app", {548, 830, 48, 48}), 0),
                                      on(item("/A.app", {100, 1730, 48, 48}), 1),
                                      on(item("/B.app", {160, 1730, 48, 48}), 1)};
  EXPECT_TRUE(Geometry::isHorizontal(lone));
}
