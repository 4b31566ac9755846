// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Where a line's edge lands on the device's pixels.
#include <gtest/gtest.h>

#include "gui/capsule.h"

using namespace kestrelle;

namespace {

TEST(Capsule, CrispStartPutsTheLinesEdgeOnADevicePixel) {
  struct Case {
    double mid, thickness, dpr, start;
  };
  const Case cases[] = {
      {5, 1, 1, 5},      // a hairline on a pixel boundary moves onto one whole pixel
      {5, 2, 1, 4},      // already on pixels: unchanged
      {5, 3, 1, 4},      // odd width on a boundary: half a pixel over
      {5.5, 1, 1, 5},    // centred on a pixel: unchanged
      {5, 1, 2, 4.5},    // a point at twice the density is two pixels, already whole
      {5, 1.5, 1.5, 4},  // fractional density: the start lands on a device pixel
      {5, 1, 0, 4.5},    // no density known: left as it is
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(Capsule::crispStart(c.mid, c.thickness, c.dpr), c.start)
        << c.mid << " " << c.thickness << " " << c.dpr;
  }
}

}  // namespace
