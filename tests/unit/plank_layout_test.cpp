// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <gtest/gtest.h>

#include "platform/plank/plank_layout.h"

using namespace kestrelle::Plank;

// Hover points and icon squares measured on Plank 0.11.89 (1440x900, composited, launchers at
// the centre; see docs/plank.md). The frame may miss the drawn icon by at most a pixel and a half:
// Plank rounds its centres, and an odd size leaves half a pixel either way.
TEST(PlankLayout, FramesCoverTheIconsPlankDrew) {
  struct Row {
    Edge edge;
    int size;
    QPoint hover;
    QRect icon;  // the red square found on the screenshot
  };
  const Row rows[] = {
      {Edge::Bottom, 24, {675, 867}, {663, 870, 24, 24}},
      {Edge::Bottom, 33, {658, 856}, {642, 859, 33, 33}},
      {Edge::Bottom, 48, {630, 834}, {606, 840, 48, 48}},
      {Edge::Bottom, 77, {576, 795}, {538, 804, 77, 77}},
      {Edge::Bottom, 128, {480, 724}, {416, 740, 128, 128}},
      // Measured without a compositor, where Plank's point lies three pixels further out; the
      // other edges mirror the bottom one.
      {Edge::Top, 48, {630, 69 - 3}, {606, 12, 48, 48}},
      {Edge::Left, 48, {69 - 3, 360}, {12, 336, 48, 48}},
      {Edge::Right, 48, {1371 + 3, 360}, {1380, 336, 48, 48}},
      {Edge::Left, 100, {143 - 6, 262}, {25, 212, 100, 100}},
      {Edge::Right, 32, {1394 + 2, 390}, {1400, 374, 32, 32}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << int(row.edge) << " size " << row.size);
    const QRectF frame = iconFrame(row.hover, row.edge, Look{row.size});
    EXPECT_EQ(frame.size(), QSizeF(row.size, row.size));
    EXPECT_NEAR(frame.x(), row.icon.x(), 1.5);
    EXPECT_NEAR(frame.y(), row.icon.y(), 1.5);
  }
}

TEST(PlankLayout, ZoomMovesThePointOutwardsNotTheIcon) {
  // 48 at 150 % and 200 %: Plank's point moved from 834 to 810 and 786, the icon stayed at 840.
  for (const auto& [percent, y] : {std::pair{150, 810}, std::pair{200, 786}}) {
    const QRectF frame = iconFrame({630, y}, Edge::Bottom, Look{48, percent});
    EXPECT_NEAR(frame.y(), 840, 1.0) << percent;
  }
  // At 100 % and below, or past Plank's 200 %, as if at the nearest end.
  EXPECT_EQ(iconFrame({630, 834}, Edge::Bottom, Look{48, 100}),
            iconFrame({630, 834}, Edge::Bottom, Look{48, 0}));
  EXPECT_EQ(iconFrame({630, 786}, Edge::Bottom, Look{48, 1000}),
            iconFrame({630, 786}, Edge::Bottom, Look{48, 200}));
}

TEST(PlankLayout, IconSizeOutsidePlanksRangeIsClamped) {
  EXPECT_EQ(iconFrame({500, 500}, Edge::Bottom, Look{0}).size(), QSizeF(24, 24));
  EXPECT_EQ(iconFrame({500, 500}, Edge::Bottom, Look{-7}).size(), QSizeF(24, 24));
  EXPECT_EQ(iconFrame({500, 500}, Edge::Bottom, Look{100000}).size(), QSizeF(128, 128));
}

TEST(PlankLayout, FramesStayInRootPixelsOnEveryScreen) {
  // Plank's hover points are the desktop's own coordinates: an icon on a screen right of a
  // 1920-wide one and 180 lower keeps them, as one on the first screen does.
  EXPECT_EQ(iconFrame({2550, 1014}, Edge::Bottom, Look{48, 0}), QRectF(2526, 1020, 48, 48));
  EXPECT_EQ(iconFrame({630, 834}, Edge::Bottom, Look{48, 0}), QRectF(606, 840, 48, 48));
}

TEST(PlankLayout, OrdersAlongTheDockAndDropsPointsOffAnyScreen) {
  const std::vector<LayoutInput> bottom = {
      {"file:///b.desktop", {690, 834}, Edge::Bottom},
      {"file:///a.desktop", {630, 834}, Edge::Bottom},
      {"file:///far.desktop", {40000, 834}, Edge::Bottom},
      {"docklet://clock", {750, 834}, Edge::Bottom},
  };
  std::vector<QString> uris;
  for (const PlacedItem& item : layout(bottom, Look{48})) uris.push_back(item.uri);
  EXPECT_EQ(uris,
            (std::vector<QString>{"file:///a.desktop", "file:///b.desktop", "docklet://clock"}));

  const std::vector<LayoutInput> left = {
      {"file:///low.desktop", {66, 420}, Edge::Left},
      {"file:///high.desktop", {66, 360}, Edge::Left},
  };
  const std::vector<PlacedItem> placed = layout(left, Look{48});
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[0].uri, "file:///high.desktop");
  EXPECT_LT(placed[0].frame.bottom(), placed[1].frame.top());

  EXPECT_TRUE(layout({}, Look{}).empty());
}
