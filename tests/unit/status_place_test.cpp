// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "panel/status_place.h"

#include <gtest/gtest.h>

namespace kestrelle {
namespace {

using StatusPlace::Offer;
using StatusPlace::Place;

// Where the status item goes for what the session offers. GNOME Shell's AppIndicator offers both
// trays and acts on a StatusNotifierItem only at a double click: its embedded tray takes the item.
TEST(StatusPlace, TheItemGoesWhereOneClickReachesIt) {
  struct Case {
    const char* session;
    Offer offer;
    Place place;
  };
  const Case cases[] = {
      {"no tray", {}, Place::Button},
      {"xfce4-panel or Plasma: both trays",
       {.notifierHost = true, .embedTray = true},
       Place::Notifier},
      {"a D-Bus tray alone", {.notifierHost = true}, Place::Notifier},
      {"trayer, tint2: an XEmbed tray alone", {.embedTray = true}, Place::Embedded},
      {"GNOME's AppIndicator with its legacy tray",
       {.notifierHost = true, .notifierInShell = true, .embedTray = true},
       Place::Embedded},
      {"GNOME's AppIndicator with the legacy tray turned off",
       {.notifierHost = true, .notifierInShell = true},
       Place::Notifier},
  };
  for (const Case& c : cases) EXPECT_EQ(StatusPlace::choose(c.offer), c.place) << c.session;
}

}  // namespace
}  // namespace kestrelle
