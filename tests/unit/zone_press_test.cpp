// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// What becomes of an Alt-press that edit mode holds for itself: on a zone it is a gesture, a
// line's menu or nothing at all; anywhere else it goes on untouched.
#include <gtest/gtest.h>

#include "overlay/zone_press.h"

using namespace kestrelle;
using ZonePress::Action;

namespace {

// Two zones of a bottom Dock that touch at x = 620, the second with a line.
const std::vector<ZonePress::Zone> kZones = {{QRectF(600, 820, 20, 60), false},
                                             {QRectF(620, 820, 20, 60), true}};

struct Case {
  const char* what;
  int button;
  QPointF pos;
  Action action;
  std::optional<std::size_t> zone;
};

TEST(ZonePress, DecidesByButtonAndTheZoneUnderThePointer) {
  const Case cases[] = {
      {"left on an empty zone", 1, {610, 850}, Action::Gesture, 0},
      {"left on a zone with a line", 1, {630, 850}, Action::Gesture, 1},
      {"the shared border belongs to the right-hand zone", 1, {620, 850}, Action::Gesture, 1},
      {"the last pixel row is inside", 1, {639.5, 879.5}, Action::Gesture, 1},
      {"just past the right edge", 1, {640, 850}, Action::PassOn, std::nullopt},
      {"just below", 1, {610, 880}, Action::PassOn, std::nullopt},
      {"on the Dock between no zones", 1, {500, 850}, Action::PassOn, std::nullopt},
      {"right on a line's zone opens its menu", 3, {630, 850}, Action::Menu, 1},
      {"right on an empty zone is kept from the Dock", 3, {610, 850}, Action::Swallow, 0},
      {"middle on a zone is kept from the Dock", 2, {630, 850}, Action::Swallow, 1},
      {"right elsewhere goes on", 3, {100, 100}, Action::PassOn, std::nullopt},
  };
  for (const Case& c : cases) {
    const ZonePress::Decision d = ZonePress::decide(c.button, c.pos, kZones);
    EXPECT_EQ(d.action, c.action) << c.what;
    EXPECT_EQ(d.zone, c.zone) << c.what;
  }
  EXPECT_EQ(ZonePress::decide(1, {610, 850}, {}).action, Action::PassOn) << "no zones shown";
}

TEST(ZonePress, DevicePixelsBecomeDesktopCoordinates) {
  EXPECT_EQ(ZonePress::fromDevicePixels({1240, 1700}, 2.0), QPointF(620, 850));
  EXPECT_EQ(ZonePress::fromDevicePixels({620, 850}, 1.0), QPointF(620, 850));
  // A ratio not known yet leaves the position as it came.
  EXPECT_EQ(ZonePress::fromDevicePixels({620, 850}, 0.0), QPointF(620, 850));
}

}  // namespace
