// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <gtest/gtest.h>

#include "platform/windowing/key_reach.h"

namespace {

// Modifier keys are heard everywhere except by an X client under a Wayland compositor.
TEST(KeyReach, KeysAreNotHeardThroughXWayland) {
  struct Case {
    const char* sessionType;
    const char* waylandDisplay;
    const char* platform;
    bool heard;
  };
  const Case cases[] = {
      {"x11", "", "xcb", true},
      {"", "", "xcb", true},
      {"tty", "", "xcb", true},
      {"wayland", "wayland-0", "xcb", false},
      {"Wayland", "", "xcb", false},       // the session type alone says so
      {"", "wayland-0", "xcb", false},     // and so does a compositor's socket alone
      {"x11", "wayland-1", "xcb", false},  // a nested compositor's windows take the keys too
      {"wayland", "wayland-0", "offscreen", true},  // no X client: nothing to miss
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        kestrelle::windowing::keysHeardEverywhere(c.sessionType, c.waylandDisplay, c.platform),
        c.heard)
        << c.sessionType << " / " << c.waylandDisplay << " / " << c.platform;
  }
}

}  // namespace
