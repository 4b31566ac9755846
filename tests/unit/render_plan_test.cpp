// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <gtest/gtest.h>

#include "dock_items.h"

#include <cmath>
#include <functional>

#include "overlay/render_plan.h"

using namespace kestrelle;

namespace {

DockItem item(const QString& key, QRectF frame, const char* subrole = "") {
  return dockItem(key, frame, subrole);
}

// A bottom Dock on a 900-point screen: Finder, Mail, Notes, a separator, Downloads.
RenderInputs dock() {
  RenderInputs in;
  in.look.colorHex = "#FFFFFFFF";
  in.look.thickness = 1.0;
  in.look.height = 1.0;
  in.lines = {"/Applications/Mail.app", "/System/Library/CoreServices/Finder.app"};
  // The icons are 50 wide and 10 apart, so the gap after Finder is centred at 55 (between 50 and
  // 60) and the one after Mail at 115. These are gaps[0] and gaps[1] in the tests below.
  in.gaps = Geometry::gaps({item("/System/Library/CoreServices/Finder.app", {0, 850, 50, 50}),
                            item("/Applications/Mail.app", {60, 850, 50, 50}),
                            item("/Applications/Notes.app", {120, 850, 50, 50}),
                            item("title:", {180, 850, 10, 50}, kSeparatorSubrole),
                            item("/Users/me/Downloads", {200, 850, 50, 50})},
                           true);
  in.horizontal = true;
  return in;
}

}  // namespace

TEST(RenderSignature, NotANumberEqualsItselfSoAnUnchangedTickStaysUnchanged) {
  // NaN compares unequal to itself, so a signature that compared plain doubles would report a
  // change on every tick. One NaN goes into the look and one into a gap, since both carry doubles.
  RenderInputs in = dock();
  in.look.thickness = std::nan("");
  in.gaps[0].center = std::nan("");
  EXPECT_EQ(renderSignature(in), renderSignature(in));
  // The other half of the rule: NaN must still differ from a real number.
  RenderInputs other = in;
  other.look.thickness = 1.0;
  EXPECT_NE(renderSignature(other), renderSignature(in));
}

TEST(RenderSignature, StoredOrderNeverMatters) {
  QStringList keys;
  for (int i = 0; i < 40; ++i) keys.append(QString("/Applications/App%1.app").arg(i));
  RenderInputs forward = dock(), backward = dock();
  forward.lines.clear();
  backward.lines.clear();
  backward.lines.reserve(1000);  // another bucket layout as well as another insertion order
  for (const QString& k : keys) forward.lines.insert(k);
  for (auto it = keys.crbegin(); it != keys.crend(); ++it) backward.lines.insert(*it);
  // Walking the two sets may give the keys in different orders, so this holds only if the
  // signature does not depend on iteration order.
  EXPECT_EQ(renderSignature(forward), renderSignature(backward));
}

TEST(RenderSignature, ChangesWithEveryInputItNames) {
  const RenderSignature base = renderSignature(dock());
  // Some of these changes draw nothing different, such as an empty LineStyle or a line without a
  // gap: the signature follows the inputs, not the resulting plan. The height is the closest
  // double below 1.0, so rounding values on their way into the signature would fail that row.
  const std::pair<const char*, std::function<void(RenderInputs&)>> changes[] = {
      {"colour", [](RenderInputs& in) { in.look.colorHex = "#FFFFFFFE"; }},
      {"thickness", [](RenderInputs& in) { in.look.thickness = 1.5; }},
      {"height", [](RenderInputs& in) { in.look.height = 0.9999999999999999; }},
      {"new style", [](RenderInputs& in) { in.styles["/Applications/Mail.app"] = LineStyle{}; }},
      {"style field",
       [](RenderInputs& in) {
         in.styles["/Applications/Mail.app"] = LineStyle{"#FF3B30FF", {}, {}};
       }},
      {"editing", [](RenderInputs& in) { in.editing = true; }},
      {"line added", [](RenderInputs& in) { in.lines.insert("/Applications/Notes.app"); }},
      {"line removed", [](RenderInputs& in) { in.lines.remove("/Applications/Mail.app"); }},
      {"line without gap", [](RenderInputs& in) { in.lines.insert("/Gone.app"); }},
      {"gap centre", [](RenderInputs& in) { in.gaps[1].center += 0.25; }},
      {"gap cross min", [](RenderInputs& in) { in.gaps[1].crossMin -= 1; }},
      {"gap cross span", [](RenderInputs& in) { in.gaps[0].crossSpan = 48; }},
      {"gap key", [](RenderInputs& in) { in.gaps[0].leftKey = "/Applications/Maps.app"; }},
      {"gap gone", [](RenderInputs& in) { in.gaps.pop_back(); }},
      {"orientation", [](RenderInputs& in) { in.horizontal = false; }},
  };
  for (const auto& [what, change] : changes) {
    // A fresh copy for each row, so that one change cannot hide behind an earlier one.
    RenderInputs in = dock();
    change(in);
    EXPECT_NE(renderSignature(in), base) << what;
  }

  // The icon size of a gap is not shown by a render.
  RenderInputs in = dock();
  in.gaps[0].iconSize = 32;
  EXPECT_EQ(renderSignature(in), base);
}

TEST(PlanLines, OnlyStoredLinesWithAGapGetAWindow) {
  RenderInputs in = dock();
  // Notes is directly before the separator and Downloads is last; /Gone.app is not in the Dock,
  // and the separator is no place for a line.
  in.lines = {"/Applications/Notes.app",
              "/Users/me/Downloads",
              "/Gone.app",
              "title:",
              "/Applications/Mail.app",
              "/System/Library/CoreServices/Finder.app"};
  const auto plan = planLines(in);
  ASSERT_EQ(plan.size(), 2u);
  // In gap order, whatever the order of the set.
  EXPECT_EQ(plan[0].key, "/System/Library/CoreServices/Finder.app");
  EXPECT_EQ(plan[1].key, "/Applications/Mail.app");

  in.lines.clear();
  EXPECT_TRUE(planLines(in).empty());
}

TEST(PlanLines, AppliesGlobalAndPerLineStyles) {
  RenderInputs in = dock();
  in.look.colorHex = "#00FF00FF";
  in.look.thickness = 2.0;
  in.look.height = 0.5;
  in.styles = {{"/Applications/Mail.app", LineStyle{"#FF3B30FF", 12.0, 1.0}},
               {"/System/Library/CoreServices/Finder.app", LineStyle{"#FF3B30", {}, {}}}};
  const auto plan = planLines(in);
  ASSERT_EQ(plan.size(), 2u);

  // Finder: global thickness and height; its six-digit colour falls back to the global one.
  // Gap centre 55, cross extent 850...900: a 23-point line in a 10-point wide window.
  EXPECT_EQ(plan[0],
            (LinePlacement{"/System/Library/CoreServices/Finder.app", QRectF(50, 863.5, 10, 23),
                           LineLook{"#00FF00FF", 2.0, 0.5}, 23, false}));
  // Mail: its own colour, a thickness clamped to 6 and full height.
  EXPECT_EQ(plan[1].look.thickness, 6.0);
  // Full height is 46 of the 50 points across, leaving 2 at each end: the window runs from 852 to
  // 898. Finder's height of 0.5 halves that to 23, centred on 875, hence its top at 863.5.
  EXPECT_EQ(plan[1].lineLength, 46);
  EXPECT_EQ(hexRGBA(plan[1].look.color()), "#FF3B30FF");
  EXPECT_EQ(plan[1].frame, QRectF(110, 852, 10, 46));

  in.editing = true;
  in.look.colorHex = "not a colour";
  for (const LinePlacement& p : planLines(in)) EXPECT_TRUE(p.ignoresMouse);
  // Finder's own six-digit colour is rejected and the global one does not parse either, so the
  // last resort is opaque white.
  EXPECT_EQ(planLines(in)[0].look.color(), (Rgba{1, 1, 1, 1}));
}

TEST(PlanLines, VerticalDockLaysTheLineAcross) {
  RenderInputs in;
  in.horizontal = false;
  in.lines = {"/A.app"};
  in.gaps = {Gap{"/A.app", 155, 4, 50, 50}};  // crossMid 29
  const auto plan = planLines(in);
  ASSERT_EQ(plan.size(), 1u);
  // The axes swap: the gap centre 155 now gives the y range 150 to 160, and the 46-point line runs
  // along x, from 29 - 23 = 6 to 52.
  EXPECT_EQ(plan[0].frame, QRectF(6, 150, 46, 10));
}

TEST(PlanLines, WithinGapsNoLineIsThickerThanTheRoomBetweenItsIcons) {
  RenderInputs in;
  in.lines = {"/A.app", "/B.app", "/C.app"};
  // The sixth value is the room between the icons, 12, 4 and 0. It caps the thickness only while
  // withinGaps is set, and 0 means not measured, not a cap of zero.
  in.gaps = {Gap{"/A.app", 55, 850, 50, 50, 12}, Gap{"/B.app", 115, 850, 50, 50, 4},
             Gap{"/C.app", 175, 850, 50, 50, 0}};
  in.look.thickness = 6.0;
  in.styles = {{"/B.app", LineStyle{{}, 5.0, {}}}};
  in.withinGaps = true;
  const auto plan = planLines(in);
  ASSERT_EQ(plan.size(), 3u);
  EXPECT_EQ(plan[0].look.thickness, 6.0) << "room enough";
  EXPECT_EQ(plan[1].look.thickness, 4.0) << "its own style, cut to its gap";
  EXPECT_EQ(plan[2].look.thickness, 6.0) << "no measured room: left as it is";
  // A Dock that makes room with spacers draws every line as styled; the switch is a change.
  RenderInputs spaced = in;
  spaced.withinGaps = false;
  EXPECT_EQ(planLines(spaced)[1].look.thickness, 5.0);
  EXPECT_NE(renderSignature(spaced), renderSignature(in));
}

TEST(PlanLines, TwoGapsUnderOneKeyShareOneWindowAtTheLaterGap) {
  RenderInputs in;
  in.lines = {"title:Weather"};
  // Both gaps have the same key and the same default dock, so they compete for one window, and the
  // one at 175 comes last.
  in.gaps = {Gap{"title:Weather", 55, 850, 50, 50}, Gap{"title:Weather", 175, 850, 50, 50}};
  const auto plan = planLines(in);
  ASSERT_EQ(plan.size(), 1u);
  EXPECT_EQ(plan[0].frame.center().x(), 175);
}

TEST(PlanLines, EachMonitorsDockGetsItsOwnWindowForALine) {
  RenderInputs in;
  in.lines = {"/a.desktop"};
  // The last value is the dock number. It keeps the two placements apart although their key is the
  // same; 2046 is 606 moved right by 1440.
  Gap first{"/a.desktop", 606, 830, 48, 48, 20, 0};
  Gap second{"/a.desktop", 2046, 830, 48, 48, 20, 1};
  in.gaps = {first, second};
  const auto plan = planLines(in);
  ASSERT_EQ(plan.size(), 2u);
  EXPECT_EQ(plan[0].dock, 0);
  EXPECT_EQ(plan[0].frame.center().x(), 606);
  EXPECT_EQ(plan[1].dock, 1);
  EXPECT_EQ(plan[1].frame.center().x(), 2046);
  // A dock that moves to another monitor's place is a change on screen.
  RenderInputs swapped = in;
  // Only the dock numbers trade places; centres and keys stay, so the signature has to include the
  // dock itself.
  std::swap(swapped.gaps[0].dock, swapped.gaps[1].dock);
  EXPECT_NE(renderSignature(swapped), renderSignature(in));
}
