// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "dock/dock_input_region.h"

#include <gtest/gtest.h>

using kestrelle::isHiddenStrip;

namespace {

// Checks how a dock that has slid out of view is told from a visible one, using just the window's
// size and the rectangles that take input. A hidden dock leaves a strip one pixel thick along a
// window edge; the other shapes must be refused.
struct Case {
  const char* what;
  QSize window;
  std::vector<QRect> input;
  bool hidden;
};

}  // namespace

// Regions measured on Plank 0.11.89 at 48 px with xcompmgr, and the shapes that must not pass for
// them.
TEST(DockInputRegion, TellsTheHiddenStripFromAShownDock) {
  // In a window 140 high, a strip at y 139 with height 1 fills the last row and counts; at y 70 it
  // touches no edge. Height 3 would end at 142, outside the window. The two-part strip meets at
  // 598 + 100 = 698.
  const Case cases[] = {
      {"bottom, hidden", {1440, 140}, {{598, 139, 244, 1}}, true},
      {"bottom, shown", {1440, 140}, {{598, 80, 244, 60}}, false},
      {"bottom, zoomed under the pointer", {1440, 140}, {{598, 37, 244, 103}}, false},
      {"left, hidden", {140, 900}, {{0, 328, 1, 244}}, true},
      {"left, shown", {140, 900}, {{0, 328, 60, 244}}, false},
      {"top, hidden", {1440, 140}, {{598, 0, 244, 1}}, true},
      {"right, hidden", {140, 900}, {{139, 328, 1, 244}}, true},
      {"strip two rectangles long", {1440, 140}, {{598, 139, 100, 1}, {698, 139, 144, 1}}, true},
      {"thin strip in the middle of the window", {1440, 140}, {{598, 70, 244, 1}}, false},
      {"no shape set: the whole window", {1440, 140}, {{0, 0, 1440, 140}}, false},
      {"no input at all", {1440, 140}, {}, false},
      {"a window one pixel thick", {1440, 1}, {{0, 0, 1440, 1}}, false},
      {"region beyond the window", {1440, 140}, {{598, 139, 244, 3}}, false},
      {"empty window", {0, 0}, {{0, 0, 1, 1}}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isHiddenStrip(c.window, c.input), c.hidden) << c.what;
  }
}
