#include <gtest/gtest.h>

#include "overlay/stacking.h"

using namespace kestrelle::Stacking;

TEST(Stacking, ZonesThenLinesChainUpwardsFromTheDock) {
  struct Case {
    const char* name;
    WindowId dock;
    std::vector<WindowId> zones;
    std::vector<WindowId> lines;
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
