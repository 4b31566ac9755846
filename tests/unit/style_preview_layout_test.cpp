// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <gtest/gtest.h>

#include "dock/dock_spacers.h"
#include "panel/panel_texts.h"
#include "panel/style_preview_layout.h"

using namespace kestrelle;
namespace P = StylePreviewLayout;

TEST(StylePreviewLayout, MatchesTheDockAtItsIconSize) {
  const P::Layout l = P::layout(46, 2, 1, /*spaced=*/false);
  EXPECT_NEAR(l.scale, 32.16 / 33.442, 1e-12);
  for (double g : l.gaps) EXPECT_NEAR(g, 4.81, 0.01);
  EXPECT_NEAR(l.lineWidth, 1.92, 0.01);
  EXPECT_NEAR(l.stripHeight, 54.28, 0.01);
  EXPECT_NEAR(l.lineHeight, 0.9617 * (46 * 1.227 - 4), 0.01);
  EXPECT_NEAR(P::layout(46, 2, 0.5, false).lineHeight, l.lineHeight / 2, 1e-9);
}

TEST(StylePreviewLayout, ACrowdedLineWidensOnlyTheLinedGapsByHalfAnIcon) {
  // The panel asks the same crowding question as the spacers: 2 points fit at 46, 6 do not.
  EXPECT_FALSE(DockSpacers::needsSpace(2, 46));
  EXPECT_TRUE(DockSpacers::needsSpace(6, 46));
  const P::Layout plain = P::layout(46, 6, 1, false);
  const P::Layout spaced = P::layout(46, 6, 1, true);
  for (std::size_t i = 0; i < plain.gaps.size(); ++i) {
    const double extra = P::linesAfter[i] ? plain.scale * 46 * 0.5 : 0;
    EXPECT_NEAR(spaced.gaps[i], plain.gaps[i] + extra, 1e-9) << i;
  }
  EXPECT_NEAR(spaced.rowWidth - plain.rowWidth, 2 * plain.scale * 23, 1e-9);
}

TEST(StylePreviewLayout, SmallOrUnreadableIconSizesStayFinite) {
  // The strip always shows the Dock at the same size; a line on smaller icons looks thicker.
  EXPECT_NEAR(P::layout(23, 6, 1, false).lineWidth, 2 * P::layout(46, 6, 1, false).lineWidth, 1e-9);
  // A zero or NaN icon size is taken as the default rather than divided by.
  for (double d : {0.0, -5.0, std::nan("")}) {
    const P::Layout l = P::layout(d, 1, 1, false);
    EXPECT_NEAR(l.stripHeight, 54.28, 0.01) << d;
  }
  EXPECT_EQ(P::layout(2, 1, 1, false).lineHeight, 0.0);
}

TEST(PanelTexts, CountsLines) {
  EXPECT_EQ(PanelTexts::lineCount(0), "0 lines");
  EXPECT_EQ(PanelTexts::lineCount(1), "1 line");
  EXPECT_EQ(PanelTexts::lineCount(2), "2 lines");
}
