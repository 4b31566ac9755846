// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <gtest/gtest.h>

#include "layout.h"

using namespace kestrelle::simdock;

namespace {

// Checks how layOut turns tile lengths, a tile size, a screen edge and a screen into one frame per
// tile, and how iconRect places artwork inside such a frame. Expected values are fractions of the
// tile size: 1.227 for a frame's depth, 0.013 for the gap between frames and 0.727 for the
// artwork. They are compared with a tolerance because the positions are floating-point sums.
const QSizeF kScreen(1440, 900);
constexpr double kT = 48;
// app, spacer-tile, app, small spacer, app, separator, folder
const std::vector<double> kLengths = {1, 1, 1, 0.5, 1, 0.25, 1};

}  // namespace

TEST(SimDockLayout, BottomDockIsACentredRowOnTheBottomEdge) {
  const Layout layout = layOut(kLengths, kT, Orientation::Bottom, kScreen);
  ASSERT_EQ(layout.frames.size(), kLengths.size());
  EXPECT_DOUBLE_EQ(layout.tileSize, kT);
  for (std::size_t i = 0; i < kLengths.size(); ++i) {
    const QRectF& f = layout.frames[i];
    // At 48 points the quarter-length separator is 12 wide, yet its frame is as deep as the
    // others, 58.896.
    EXPECT_NEAR(f.width(), kLengths[i] * kT, 1e-6) << i;
    EXPECT_NEAR(f.height(), 1.227 * kT, 1e-6) << i;
    EXPECT_NEAR(f.bottom(), 900, 1e-6) << i;
    if (i > 0) {
      EXPECT_NEAR(f.left() - layout.frames[i - 1].right(), 0.013 * kT, 1e-6) << i;
    }
  }
  // Equal margins on both sides are what centred means here.
  EXPECT_NEAR(layout.frames.front().left(), 1440 - layout.frames.back().right(), 1e-6);
  EXPECT_EQ(layout.bounds,
            QRectF(layout.frames.front().topLeft(), layout.frames.back().bottomRight()));
  // Spelled out once: 5.75 tiles and 6 gaps of 0.624 make 279.744 points.
  EXPECT_NEAR(layout.frames.front().left(), (1440 - 279.744) / 2, 1e-6);
}

TEST(SimDockLayout, SideDocksStackTheSameFramesAgainstTheirEdge) {
  for (const Orientation o : {Orientation::Left, Orientation::Right}) {
    const Layout layout = layOut(kLengths, kT, o, kScreen);
    ASSERT_EQ(layout.frames.size(), kLengths.size());
    for (std::size_t i = 0; i < kLengths.size(); ++i) {
      const QRectF& f = layout.frames[i];
      EXPECT_NEAR(f.height(), kLengths[i] * kT, 1e-6) << i;
      EXPECT_NEAR(f.width(), 1.227 * kT, 1e-6) << i;
      if (o == Orientation::Left) {
        EXPECT_NEAR(f.left(), 0, 1e-6) << i;
      }
      if (o == Orientation::Right) {
        EXPECT_NEAR(f.right(), 1440, 1e-6) << i;
      }
      if (i > 0) {
        EXPECT_NEAR(f.top() - layout.frames[i - 1].bottom(), 0.013 * kT, 1e-6) << i;
      }
    }
    // Stacked from the top, with the space left over split evenly above and below.
    EXPECT_NEAR(layout.frames.front().top(), 900 - layout.frames.back().bottom(), 1e-6);
  }
}

TEST(SimDockLayout, ArtworkIsCentredAndNeighboursStandApart) {
  const Layout layout = layOut({1, 1}, kT, Orientation::Bottom, kScreen);
  const QRectF a = iconRect(layout.frames[0], layout.tileSize);
  const QRectF b = iconRect(layout.frames[1], layout.tileSize);
  EXPECT_NEAR(a.width(), 0.727 * kT, 1e-9);
  EXPECT_NEAR(a.height(), 0.727 * kT, 1e-9);
  EXPECT_NEAR(a.center().x(), layout.frames[0].center().x(), 1e-9);
  EXPECT_NEAR(a.center().y(), layout.frames[0].center().y(), 1e-9);
  // The gap of 0.013 plus half of the unused 0.273 from each frame: 0.286 of a tile, or 13.728
  // points.
  EXPECT_NEAR(b.left() - a.right(), 0.286 * kT, 1e-6);
}

TEST(SimDockLayout, RowTooLongForTheScreenShrinksToFit) {
  const std::vector<double> many(40, 1.0);
  // Forty tiles and 39 gaps come to 40.507 tile sizes, about 5185 points at 128, against 1440
  // available.
  const Layout layout = layOut(many, 128, Orientation::Bottom, kScreen);
  EXPECT_LT(layout.tileSize, 128);
  EXPECT_NEAR(layout.frames.front().left(), 0, 1e-6);
  EXPECT_NEAR(layout.frames.back().right(), 1440, 1e-6);
  // The frames must be built from the reduced size the layout reports, not from the 128 asked for.
  EXPECT_NEAR(layout.frames.front().width(), layout.tileSize, 1e-6);
  EXPECT_NEAR(layout.frames.front().height(), 1.227 * layout.tileSize, 1e-6);

  // A side dock is limited by the height: at 48 the same row needs about 1944 points and gets 900.
  const Layout vertical = layOut(many, 48, Orientation::Left, kScreen);
  EXPECT_NEAR(vertical.frames.back().bottom() - vertical.frames.front().top(), 900, 1e-6);
}

TEST(SimDockLayout, NothingToLayOut) {
  // With no tiles there is no first or last frame to take bounds from, so they stay null.
  EXPECT_TRUE(layOut({}, kT, Orientation::Bottom, kScreen).frames.empty());
  EXPECT_TRUE(layOut({}, kT, Orientation::Bottom, kScreen).bounds.isNull());
}
