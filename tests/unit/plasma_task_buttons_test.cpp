// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/plasma/task_buttons.h"

#include <gtest/gtest.h>

namespace kestrelle::Plasma {
namespace {

PanelButton launcher(const QString& name, QRect at) {
  return {.name = name, .description = "Launch " + name, .extents = at};
}
PanelButton window(const QString& title, QRect at) {
  return {.name = title, .description = {}, .extents = at};
}

// A bottom panel as Plasma 5.27 lays it out at 44 pixels: the launcher menu, the task manager's
// cells of 52, the tray's smaller buttons side by side, the clock; `names` in the cells.
PanelRead bottomPanel(const QList<PanelButton>& cells) {
  PanelRead p{.frame = QRect(0, 856, 1440, 44), .buttons = {}};
  p.buttons.push_back(
      {.name = "Application Launcher", .description = "Launch", .extents = QRect(0, 856, 44, 44)});
  for (const PanelButton& cell : cells) p.buttons.push_back(cell);
  p.buttons.push_back({.name = "Volume", .description = "", .extents = QRect(1300, 863, 30, 30)});
  p.buttons.push_back({.name = "Network", .description = "", .extents = QRect(1330, 863, 30, 30)});
  p.buttons.push_back(
      {.name = "Digital Clock", .description = "", .extents = QRect(1370, 856, 70, 44)});
  return p;
}
QRect cell(int i) {
  return QRect(48 + 52 * i, 856, 52, 44);
}

const std::vector<TaskLaunchers> kBottom = {{.edge = Edge::Bottom,
                                             .launchers = {{"/apps/red.desktop", "Red"},
                                                           {"/apps/green.desktop", "Green"},
                                                           {"/apps/blue.desktop", "Blue"}}}};

std::vector<std::pair<QString, QString>> keys(const TaskRead& read) {
  std::vector<std::pair<QString, QString>> out;
  for (const TaskSlot& s : read.found) out.emplace_back(s.title, s.file);
  return out;
}

// The task manager's cells among the panel's other widgets: the tray's run of two equal buttons
// and the menu beside the first cell (another size) are not it; across the panel too, at the
// left.
TEST(PlasmaTaskButtons, TheLaunchersRunAmongThePanelsWidgets) {
  const PanelRead bottom = bottomPanel(
      {launcher("Red", cell(0)), launcher("Green", cell(1)), launcher("Blue", cell(2))});
  EXPECT_EQ(taskRun(bottom), (std::vector<std::size_t>{1, 2, 3}));

  PanelRead left{.frame = QRect(0, 0, 44, 900), .buttons = {}};
  left.buttons = {launcher("Red", QRect(0, 48, 44, 52)), launcher("Green", QRect(0, 100, 44, 52)),
                  window("Volume", QRect(7, 800, 30, 30)), window("Net", QRect(7, 830, 30, 30))};
  EXPECT_EQ(taskRun(left), (std::vector<std::size_t>{0, 1}));

  // Cells that do not touch, or lie side by side on a vertical panel, are no run.
  PanelRead apart{.frame = QRect(0, 0, 44, 900), .buttons = {}};
  apart.buttons = {window("A", QRect(0, 0, 44, 44)), window("B", QRect(44, 0, 44, 44)),
                   window("C", QRect(0, 100, 44, 44))};
  EXPECT_TRUE(taskRun(apart).empty());
  EXPECT_TRUE(taskRun({.frame = QRect(0, 0, 1440, 900), .buttons = {}}).empty());
}

// Matched by slot: a pinned app that runs is named after its window in its launcher's slot and
// keeps the launcher's file; an app running unpinned comes after the launchers, with none.
TEST(PlasmaTaskButtons, SlotsStandForTheLaunchersInOrder) {
  const PanelRead panel =
      bottomPanel({launcher("Red", cell(0)), window("Inbox — Green Mail", cell(1)),
                   launcher("Blue", cell(2)), window("Terminal", cell(3))});
  const std::optional<TaskRead> read = taskSlots({panel}, kBottom);
  ASSERT_TRUE(read);
  EXPECT_EQ(keys(*read),
            (std::vector<std::pair<QString, QString>>{{"Red", "/apps/red.desktop"},
                                                      {"Inbox — Green Mail", "/apps/green.desktop"},
                                                      {"Blue", "/apps/blue.desktop"},
                                                      {"Terminal", ""}}));
  EXPECT_EQ(read->mismatched, 0);
  EXPECT_EQ(read->unsettled, 0);
}

// A list that does not match the buttons (saved before a drag shows, rewritten while the read
// ran, or damaged): no slot takes another launcher's file; each button named after exactly one
// launcher's app takes its file, the others none, and the read counts as unsettled.
TEST(PlasmaTaskButtons, ALaunchersListThatDoesNotMatchIsMatchedByName) {
  struct Case {
    const char* what;
    QList<PanelButton> cells;
    std::vector<std::pair<QString, QString>> expected;
  };
  const Case cases[] = {
      {"dragged: Blue first",
       {launcher("Blue", cell(0)), launcher("Red", cell(1)), launcher("Green", cell(2))},
       {{"Blue", "/apps/blue.desktop"},
        {"Red", "/apps/red.desktop"},
        {"Green", "/apps/green.desktop"}}},
      {"a launcher removed: fewer buttons than launchers",
       {launcher("Red", cell(0)), launcher("Blue", cell(1))},
       {{"Red", "/apps/red.desktop"}, {"Blue", "/apps/blue.desktop"}}},
      {"a running window among them where the slots cannot hold",
       {window("Some Window", cell(0)), launcher("Red", cell(1))},
       {{"Some Window", ""}, {"Red", "/apps/red.desktop"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<TaskRead> read = taskSlots({bottomPanel(c.cells)}, kBottom);
    ASSERT_TRUE(read);
    EXPECT_EQ(keys(*read), c.expected);
    EXPECT_EQ(read->mismatched, 1);
    EXPECT_EQ(read->unsettled, 1);
  }
  // Two launchers showing one name: neither file is taken for it.
  const std::vector<TaskLaunchers> twins = {
      {.edge = Edge::Bottom,
       .launchers = {{"/a/x.desktop", "X"}, {"/b/x.desktop", "X"}, {"/c.desktop", "C"}}}};
  const std::optional<TaskRead> read =
      taskSlots({bottomPanel({launcher("C", cell(0)), launcher("X", cell(1))})}, twins);
  ASSERT_TRUE(read);
  EXPECT_EQ(keys(*read),
            (std::vector<std::pair<QString, QString>>{{"C", "/c.desktop"}, {"X", ""}}));
}

// No task manager in the tree: no dock. A damaged or missing appletsrc still shows the buttons,
// by their titles. Each panel is a dock of its own, matched with the task manager of its
// orientation; a cell thinner than its panel is a panel caught mid-resize.
TEST(PlasmaTaskButtons, TreesWithoutATaskManagerSeveralPanelsAndAResize) {
  PanelRead desktop{.frame = QRect(0, 0, 1440, 900), .buttons = {}};
  PanelRead tray = bottomPanel({});
  EXPECT_EQ(taskSlots({desktop, tray}, kBottom), std::nullopt);
  EXPECT_EQ(taskSlots({}, kBottom), std::nullopt);

  const PanelRead bottom = bottomPanel({launcher("Red", cell(0)), launcher("Green", cell(1))});
  std::optional<TaskRead> read = taskSlots({bottom}, {});
  ASSERT_TRUE(read);
  EXPECT_EQ(keys(*read), (std::vector<std::pair<QString, QString>>{{"Red", ""}, {"Green", ""}}));

  PanelRead left{.frame = QRect(0, 0, 44, 856), .buttons = {}};
  left.buttons = {launcher("Files", QRect(0, 10, 44, 52)), launcher("Web", QRect(0, 62, 44, 52))};
  const std::vector<TaskLaunchers> both = {
      {.edge = Edge::Left,
       .launchers = {{"/apps/files.desktop", "Files"}, {"/apps/web.desktop", "Web"}}},
      kBottom[0]};
  read = taskSlots({left, bottom}, both);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->found.size(), 4u);
  EXPECT_EQ(read->found[0].file, "/apps/files.desktop");
  EXPECT_EQ(read->found[0].dock, 0);
  EXPECT_EQ(read->found[2].file, "/apps/red.desktop");
  EXPECT_EQ(read->found[2].dock, 1);

  PanelRead growing = bottomPanel({launcher("Red", QRect(48, 836, 72, 64)),
                                   launcher("Green", QRect(120, 836, 72, 64)),
                                   launcher("Blue", QRect(192, 836, 72, 64))});
  growing.frame = QRect(0, 856, 1440, 44);
  read = taskSlots({growing}, kBottom);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->mismatched, 0);
  EXPECT_EQ(read->unsettled, 1);
}

// Items keyed by their desktop files (by title where none), each the square of its cell's short
// side centred in the cell, so that the middle between two is the cells' boundary.
TEST(PlasmaTaskButtons, ItemsAreCentredSquaresInTheDesktopsPoints) {
  const std::vector<TaskSlot> slots2 = {
      {.title = "Red", .file = "/apps/red.desktop", .extents = QRect(4, 856, 52, 44), .dock = 0},
      {.title = "Term", .file = "", .extents = QRect(56, 856, 52, 44), .dock = 0}};
  std::vector<DockItem> items = dockItems(slots2);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].key, "/apps/red.desktop");
  EXPECT_EQ(items[0].path, QString("/apps/red.desktop"));
  EXPECT_EQ(items[0].frame, QRectF(8, 856, 44, 44));
  EXPECT_EQ(items[1].key, "title:Term");
  EXPECT_DOUBLE_EQ((items[0].frame.right() + items[1].frame.left()) / 2, 56.0);
}

}  // namespace
}  // namespace kestrelle::Plasma
