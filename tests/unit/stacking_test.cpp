// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <gtest/gtest.h>

#include "overlay/stacking.h"

using namespace kestrelle::Stacking;

TEST(Stacking, ZonesThenLinesChainUpwardsFromTheDock) {
  struct Case {
    const char* name;
    WindowId dock;
    std::vector<WindowId> zones;
    std::vector<WindowId> lines;
    // Each pair is a window and the sibling it goes directly above. Order matters, since a later
    // pair may name a window placed by an earlier one.
    std::vector<Restack> expected;
  };
  const std::vector<Case> cases = {
      {"no Dock window known", 0, {11}, {21}, {}},
      {"lines only", 5, {}, {21, 22}, {{21, 5}, {22, 21}}},
      {"zones below the lines", 5, {11, 12}, {21}, {{11, 5}, {12, 11}, {21, 12}}},
      {"windows not yet created are passed over", 5, {0, 12}, {0, 22}, {{12, 5}, {22, 12}}},
      {"the Dock itself is never stacked", 5, {5}, {21}, {{21, 5}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(aboveDock(c.dock, c.zones, c.lines), c.expected) << c.name;
  }
}

// The list is the walk from the Dock's window up to the root, so the answer is the entry just
// before the root: 40 for 5, 41, 40, 1. A single entry means that the root was not reached, which
// gives 0.
TEST(Stacking, TheDocksTopLevelIsTheRootsChildThatHoldsIt) {
  const WindowId root = 1;
  EXPECT_EQ(topLevel({5, root}), 5u) << "no window manager: the Dock is the root's child";
  EXPECT_EQ(topLevel({5, 40, root}), 40u) << "framed (openbox)";
  EXPECT_EQ(topLevel({5, 41, 40, root}), 40u) << "framed with a wrapper between (xfwm4)";
  EXPECT_EQ(topLevel({5}), 0u) << "the walk up failed";
  EXPECT_EQ(topLevel({}), 0u);
}

// Root children, bottom to top, before the restack: ... dock(5), zone(11), line(21), line(22).
TEST(Stacking, AWindowThatCutsInBetweenTheDockAndTheOverlaysSendsThemBack) {
  struct Case {
    const char* name;
    WindowId window;
    // The window directly below after the move; 0 means that there is none.
    WindowId sibling;
    bool expected;
  };
  const std::vector<WindowId> overlays = {11, 21, 22};
  const std::vector<Case> cases = {
      {"a fullscreen window put directly above the Dock (mutter, xfwm4)", 70, 5, true},
      {"a window put between two lines", 70, 21, true},
      {"a window raised above the top-most line covers them all already", 70, 22, false},
      {"a window restacked elsewhere below the Dock", 70, 60, false},
      {"a window put at the bottom", 70, 0, false},
      {"our own restack of a line", 21, 5, false},
      {"the Dock itself restacked: followed through the Dock's own event", 5, 70, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cutsIn(c.window, c.sibling, 5, overlays), c.expected) << c.name;
  EXPECT_FALSE(cutsIn(70, 5, 0, overlays)) << "no Dock known";
}

// Qt keeps only the last of a burst of configure events reported to the root, so the stacking
// order itself must tell which window went where. Dock 5; ours: zone 11, lines 21 and 22, panel 30.
TEST(Stacking, TheStackingOrderTellsWhichWindowsStandOnTheDockOrOnOurs) {
  // The panel counts as ours here, although it is not among the overlays given to cutsIn above.
  const auto ours = [](WindowId w) { return w == 11 || w == 21 || w == 22 || w == 30; };
  struct Case {
    const char* name;
    std::vector<WindowId> bottomToTop;
    std::vector<Restack> expected;
  };
  // The scan starts at the Dock and reports a foreign window only if the one directly below it is
  // the Dock or ours. With 70 and 71 both on 21, only 70 is reported, as 71 stands on 70. A window
  // on the top-most line is reported too; whether it cuts in is for cutsIn to say.
  const std::vector<Case> cases = {
      {"overlays directly above the Dock, others above them", {40, 5, 11, 21, 22, 70}, {{70, 22}}},
      {"a fullscreen window raised directly above the Dock", {40, 5, 70, 11, 21, 22}, {{70, 5}}},
      {"one between two lines, one on top of another", {5, 11, 21, 70, 71, 22}, {{70, 21}}},
      {"windows below the Dock are not looked at", {70, 11, 5, 21, 22}, {}},
      {"above our panel too", {5, 21, 22, 30, 72}, {{72, 30}}},
      {"the Dock not among the root's children", {40, 11, 70}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(restacksAbove(c.bottomToTop, 5, ours), c.expected) << c.name;
  EXPECT_TRUE(restacksAbove({5, 70}, 0, ours).empty()) << "no Dock known";
}

TEST(Stacking, OnlyAShownWindowAboveThatHidesTheWholeDockCoversIt) {
  // Spans y from 760 to 900, the bottom of the 1440 by 900 area that the fullscreen cases cover.
  const QRect dock(0, 760, 1440, 140);
  struct Case {
    const char* name;
    std::vector<Above> above;
    WindowId expected;
  };
  // The window must contain the whole Dock, not match it: 72 reaches 10 points past each edge and
  // counts, while a width of 1000 leaves the Dock's right-hand 440 points in view. The flag is
  // false for a window that shows nothing, whatever its size.
  const std::vector<Case> cases = {
      {"nothing above", {}, 0},
      {"a fullscreen window", {{70, QRect(0, 0, 1440, 900), true}}, 70},
      {"a window over part of the Dock", {{70, QRect(0, 0, 1000, 900), true}}, 0},
      {"a panel at the top", {{71, QRect(0, 0, 1440, 30), true}}, 0},
      {"an unmapped or input-only window", {{70, QRect(0, 0, 1440, 900), false}}, 0},
      {"the covering one among others",
       {{71, QRect(0, 0, 1440, 30), true}, {72, QRect(-10, -10, 1460, 920), true}},
       72},
  };
  for (const Case& c : cases) EXPECT_EQ(coveringWindow(c.above, dock), c.expected) << c.name;
  // An empty rectangle means no Dock, and must not pass as covered by whatever window is there.
  EXPECT_EQ(coveringWindow({{70, QRect(0, 0, 1440, 900), true}}, QRect()), 0u) << "no Dock";
}
