// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Where the status item's panel opens: under the item wherever the bar that holds it is, on the
// screen of the item, whether the tray tells the item's place (XEmbed) or not (a D-Bus tray: the
// click stands for it).
#include <gtest/gtest.h>

#include "panel/panel_placement.h"

using namespace kestrelle;

QT_BEGIN_NAMESPACE
void PrintTo(const QPoint& p, std::ostream* os) {
  *os << "(" << p.x() << ", " << p.y() << ")";
}
QT_END_NAMESPACE

namespace {

const QSize kPanel(382, 300);
const QRect kPrimary(0, 0, 1440, 900);
// A second screen right of the primary one, taller.
const QRect kSecond(1440, 0, 1280, 1024);
const QRect kUnknown;  // a D-Bus tray's icon geometry

struct Case {
  const char* name;
  std::vector<ScreenArea> screens;
  QRect icon;
  QPoint click;
  QPoint expected;
};

TEST(PanelPlacement, HangsFromTheItemOnItsBarAndScreen) {
  const ScreenArea topBar{kPrimary, kPrimary.adjusted(0, 28, 0, 0)};
  const ScreenArea bottomBar{kPrimary, kPrimary.adjusted(0, 0, 0, -28)};
  const ScreenArea leftBar{kPrimary, kPrimary.adjusted(30, 0, 0, 0)};
  const ScreenArea rightBar{kPrimary, kPrimary.adjusted(0, 0, -30, 0)};
  const ScreenArea bare{kPrimary, kPrimary};
  const ScreenArea secondTopBar{kSecond, kSecond.adjusted(0, 28, 0, 0)};
  const ScreenArea secondBottomBar{kSecond, kSecond.adjusted(0, 0, 0, -28)};
  const std::vector<Case> cases = {
      // Below the bar, not below the icon inside it; kept off the screen's right side.
      {"xembed top right", {topBar}, QRect(1400, 2, 24, 24), {}, {1054, 32}},
      {"dbus top right", {topBar}, kUnknown, {1410, 14}, {1054, 32}},
      {"dbus top middle", {topBar}, kUnknown, {700, 14}, {509, 32}},
      {"xembed top left", {topBar}, QRect(2, 2, 24, 24), {}, {4, 32}},
      {"xembed bottom", {bottomBar}, QRect(688, 874, 24, 24), {}, {508, 568}},
      {"dbus bottom", {bottomBar}, kUnknown, {700, 886}, {509, 568}},
      {"dbus left", {leftBar}, kUnknown, {14, 450}, {34, 300}},
      {"dbus left, low", {leftBar}, kUnknown, {14, 890}, {34, 600}},
      {"dbus right", {rightBar}, kUnknown, {1426, 450}, {1024, 300}},
      {"xembed right, high", {rightBar}, QRect(1414, 2, 24, 24), {}, {1024, 0}},
      // A bar that reserves no strip, and our own item: by the half of the screen the item is in.
      {"no strut, top", {bare}, QRect(1408, 2, 24, 24), {}, {1054, 30}},
      {"no strut, bottom", {bare}, QRect(688, 876, 24, 24), {}, {508, 572}},
      // Two screens: on the clicked one, not across the seam nor on the primary one.
      {"second screen, top left", {topBar, secondTopBar}, kUnknown, {1500, 10}, {1444, 32}},
      {"second screen, bottom right",
       {topBar, secondBottomBar},
       kUnknown,
       {2600, 1010},
       {2334, 692}},
      {"primary, seam", {topBar, secondTopBar}, kUnknown, {1430, 10}, {1054, 32}},
      {"xembed on second", {topBar, secondTopBar}, QRect(2690, 2, 24, 24), {}, {2334, 32}},
      // A point outside every screen belongs to the nearest one.
      {"below the short screen", {topBar, secondTopBar}, kUnknown, {1000, 1000}, {809, 596}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(panelPosition(c.icon, c.click, kPanel, c.screens), c.expected) << c.name;
  }
}

TEST(PanelPlacement, APanelLargerThanTheScreenKeepsItsTopLeftOnScreen) {
  const ScreenArea topBar{kPrimary, kPrimary.adjusted(0, 28, 0, 0)};
  EXPECT_EQ(panelPosition(kUnknown, {700, 14}, QSize(2000, 1000), {topBar}), QPoint(4, 28));
  // No screen at all (a display going away): somewhere near the click, no crash.
  const QPoint p = panelPosition(kUnknown, {700, 14}, kPanel, {});
  EXPECT_LE((p - QPoint(700, 14)).manhattanLength(), 400);
}

}  // namespace

// Our own status button where no tray exists: at the top right of what the bars leave free, so
// that GNOME's top bar keeps its system menu and a dock fixed at the right edge keeps its icons.
TEST(PanelPlacement, TheStatusButtonStandsClearOfTheBarsMenusAndDocks) {
  struct ButtonCase {
    const char* name;
    ScreenArea screen;
    QPoint expected;
  };
  const ButtonCase cases[] = {
      {"a bare screen: its own corner", {kPrimary, kPrimary}, {1440 - 24 - 8, 2}},
      {"GNOME's top bar: under it", {kPrimary, kPrimary.adjusted(0, 32, 0, 0)}, {1408, 34}},
      {"a dock fixed at the right: left of it",
       {kPrimary, kPrimary.adjusted(0, 32, -64, 0)},
       {1344, 34}},
      {"a second screen, bar at its top",
       {kSecond, kSecond.adjusted(0, 28, 0, 0)},
       {1440 + 1280 - 32, 30}},
      {"no free area known: the screen's corner", {kPrimary, QRect()}, {1408, 2}},
      {"a free area off the screen: the screen's corner",
       {kPrimary, QRect(3000, 0, 100, 100)},
       {1408, 2}},
  };
  for (const ButtonCase& c : cases)
    EXPECT_EQ(statusButtonPosition(c.screen, 24, 8), c.expected) << c.name;
}
