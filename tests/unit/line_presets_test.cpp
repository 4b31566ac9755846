// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The presets the menus offer, and the rows of swatches built from them.
#include <gtest/gtest.h>

#include "panel/menu_cells.h"
#include "settings/line_presets.h"

using namespace kestrelle;

// Checks how a stored colour, thickness or height is matched to a preset, and how a row of
// swatches is built, laid out and clicked. The cell builders take the current value and a
// callback, mark the matching cell as selected and run the callback from the cell's action.
// Geometry turns a pointer position into a cell index, and the release rule decides whether
// letting go of a button there counts as a choice. The tests call these pieces directly, without
// opening a menu.
TEST(LinePresets, MatchesAColourWithinTwelveUnitsOfAPreset) {
  struct Case {
    const char* code;
    std::optional<std::size_t> index;
  };
  // The tolerance applies to red, green, blue and alpha separately, not to their sum: #F4463BF4 is
  // 11 off in all four and still matches Red. At exactly 12 the rounding of the divided components
  // decides, so the two cases at that distance differ.
  const Case cases[] = {
      {"#FF3B30FF", 1},
      {"#ff3b30ff", 1},
      {"#FFFFFFFF", 0},
      {"#F4FFFFFF", 0},             // 11 below White
      {"#F3FFFFFF", std::nullopt},  // 12 below White: the quotients fall just outside
      {"#FF4730FF", 1},             // 12 above Red in green: just inside
      {"#F4463BF4", 1},             // 11 off in every component
      {"#FF4830FF", std::nullopt},  // 13 off
      {"#FF3B3080", std::nullopt},  // Red, half transparent
      {"#FF3B30", std::nullopt},    // six digits do not read
      {"red", std::nullopt},
      {"", std::nullopt},
      {"#8E8E93FF", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(LinePresets::presetIndex(c.code), c.index) << c.code;
}

TEST(LinePresets, LabelsWholeAndFractionalThicknesses) {
  const std::pair<double, const char*> cases[] = {
      {2.0, "2 pt"},   {3.0, "3 pt"},    {6.0, "6 pt"},   {0.5, "0.5 pt"},
      {1.5, "1.5 pt"}, {2.26, "2.3 pt"}, {2.5, "2.5 pt"}, {1.0, "1 pt"},
  };
  for (const auto& [t, label] : cases) EXPECT_EQ(LinePresets::thicknessLabel(t), label) << t;
}

TEST(MenuRow, GeometryAndHitTesting) {
  // Nine cells of 26 with eight gaps of 3 make 258, and margins of 14 on both sides bring it to
  // 286.
  EXPECT_EQ(MenuRow::rowSize(9), QSizeF(286, 34));
  EXPECT_EQ(MenuRow::rowSize(3), QSizeF(112, 34));
  // An empty row is just its two margins; no gap is subtracted for the missing cells.
  EXPECT_EQ(MenuRow::rowSize(0), QSizeF(28, 34));
  // A second argument of 0 drops the side margins: 112 - 28 = 84.
  EXPECT_EQ(MenuRow::rowSize(3, 0), QSizeF(84, 34));
  // Cells start 29 apart, so cell 2 begins at 14 + 2 * 29 = 72.
  EXPECT_EQ(MenuRow::cellRect(2), QRectF(72, 4, 26, 26));

  struct Case {
    QPointF at;
    std::optional<std::size_t> cell;
  };
  // Cell 0 spans x from 14 to 40 and cell 1 starts at 43; vertically the cells run from 4 to 30.
  // The last cell, 8, starts at 246 and ends at 272, so 270 still hits it.
  const Case cases[] = {
      {{14, 4}, 0},              // the first cell's corner
      {{39.9, 29.9}, 0},         // its far corner
      {{41, 17}, std::nullopt},  // in the 3-point gap
      {{43, 17}, 1},
      {{5, 17}, std::nullopt},    // the left margin
      {{281, 17}, std::nullopt},  // the right margin
      {{20, 2}, std::nullopt},    // above the cells
      {{20, 31}, std::nullopt},   // below them
      {{270, 17}, 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MenuRow::cellAt(c.at, 9), c.cell) << c.at.x() << "," << c.at.y();
  }
}

TEST(MenuRow, ColourCellsSelectTheMatchingPresetOrOtherColour) {
  QString chosen;
  int custom = 0;
  auto cells = MenuRow::colorCells(
      "#FF3B30FF", [&](const QString& hex) { chosen = hex; }, [&] { ++custom; });
  // Stops the test here on a wrong count, because the checks below index up to cell 8.
  ASSERT_EQ(cells.size(), 9u);
  EXPECT_EQ(cells[1].name, "Red");
  EXPECT_TRUE(cells[1].selected);
  EXPECT_FALSE(cells[8].selected);
  EXPECT_EQ(cells[8].name, "Other color\u2026");
  EXPECT_EQ(cells[8].picture, Picture::rainbow());
  EXPECT_EQ(cells[5].picture, Picture::circle(*colorFromHex("#007AFFFF")));
  cells[5].action();
  EXPECT_EQ(chosen, "#007AFFFF");
  cells[8].action();
  EXPECT_EQ(custom, 1);

  // A code that does not read, or matches no preset, selects "Other color…" alone.
  for (const char* code : {"not a colour", "#123456FF"}) {
    cells = MenuRow::colorCells(
        code, [](const QString&) {}, [] {});
    for (std::size_t i = 0; i < 8; ++i) EXPECT_FALSE(cells[i].selected) << code;
    EXPECT_TRUE(cells[8].selected) << code;
  }
}

TEST(MenuRow, ThicknessAndHeightCellsSelectWithinAHundredth) {
  double chosen = 0;
  // 3.005 is 0.005 away from the 3 pt preset, so it still selects that cell.
  auto thickness = MenuRow::thicknessCells(3.005, [&](double t) { chosen = t; });
  ASSERT_EQ(thickness.size(), 3u);
  EXPECT_EQ(thickness[0].name, "2 pt");
  EXPECT_TRUE(thickness[1].selected);
  thickness[2].action();
  EXPECT_EQ(chosen, 6.0);
  // 3.02 misses 3 by 0.02 and 1.0 is near no preset. This row has no cell for other values, so
  // nothing is selected.
  for (double current : {3.02, 1.0}) {
    for (const Cell& c : MenuRow::thicknessCells(current, [](double) {}))
      EXPECT_FALSE(c.selected) << current;
  }

  const auto heights = MenuRow::heightCells(0.75, [](double) {});
  ASSERT_EQ(heights.size(), 3u);
  EXPECT_EQ(heights[0].name, "Half the Dock's height");
  EXPECT_EQ(heights[1].name, "Three-quarters of the Dock's height");
  EXPECT_EQ(heights[2].name, "Full Dock height");
  EXPECT_TRUE(heights[1].selected);
  EXPECT_EQ(heights[2].picture, Picture::heightBar(1.0));
}

TEST(MenuRow, AReleaseChoosesTheSwatchUnderThePointerButNotTheOneThatOpenedTheMenu) {
  // The menu opened at (100, 100) under a held button; then these events, in order. A press is
  // "p", a release "r" with its button, where it happened and the cell under the pointer.
  struct Event {
    // Only releases are checked; for a press the loop reads neither the button, the position nor
    // the cells.
    char kind;
    Qt::MouseButton button;
    QPointF at;
    std::optional<std::size_t> cell;
    std::optional<std::size_t> chosen;
  };
  // near is 5 away from there (4 across, 3 down) and far is 60 away, on either side of the 10
  // passed to released().
  const QPointF there(100, 100), near(104, 103), far(160, 100);
  struct Case {
    const char* name;
    Qt::MouseButtons held;
    std::vector<Event> events;
  };
  const Case cases[] = {
      {"right-click released where it opened",
       Qt::RightButton,
       {{'r', Qt::RightButton, near, 1, std::nullopt}}},
      {"control-click released where it opened",
       Qt::LeftButton,
       {{'r', Qt::LeftButton, there, 2, std::nullopt}}},
      {"right-click dragged onto a swatch", Qt::RightButton, {{'r', Qt::RightButton, far, 5, 5}}},
      {"then a click on a swatch",
       Qt::RightButton,
       {{'r', Qt::RightButton, there, 1, std::nullopt},
        {'p', Qt::LeftButton, there, 1, std::nullopt},
        {'r', Qt::LeftButton, there, 1, 1}}},
      {"pressed on one swatch, released on another",
       Qt::NoButton,
       {{'p', Qt::LeftButton, there, 1, std::nullopt}, {'r', Qt::LeftButton, far, 5, 5}}},
      {"a later right-click on a swatch",
       Qt::RightButton,
       {{'p', Qt::RightButton, near, 1, std::nullopt}, {'r', Qt::RightButton, near, 1, 1}}},
      {"opened without a held button", Qt::NoButton, {{'r', Qt::LeftButton, there, 3, 3}}},
      {"the opening release ends the opening click",
       Qt::RightButton,
       {{'r', Qt::RightButton, there, std::nullopt, std::nullopt},
        {'r', Qt::RightButton, there, 2, 2}}},
      {"between swatches", Qt::NoButton, {{'r', Qt::LeftButton, far, std::nullopt, std::nullopt}}},
      {"middle button", Qt::NoButton, {{'r', Qt::MiddleButton, far, 4, std::nullopt}}},
  };
  for (const Case& c : cases) {
    // The rule remembers how the menu was opened and what has happened since, so a fresh one is
    // needed for every case, and shown() must come before the events.
    MenuRow::ReleaseRule rule;
    rule.shown(c.held, there);
    for (const Event& e : c.events) {
      if (e.kind == 'p') {
        // A press ends the special treatment of the opening click, so a right release at the
        // opening point then chooses its swatch. It takes no cell, which is why pressing on swatch
        // 1 and releasing on 5 chooses 5.
        rule.pressed();
        continue;
      }
      EXPECT_EQ(rule.released(e.button, e.at, e.cell, 10), e.chosen) << c.name;
    }
  }
}
