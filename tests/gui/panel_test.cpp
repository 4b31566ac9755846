// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The settings panel and its popover: what it shows of the model and the stored settings, what its
// controls write and call, and how the status item opens and closes it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/app_controller.h"
#include "app/popover.h"
#include "app/status_item.h"
#include "fake_ax.h"
#include "panel/ui/menu_row_view.h"
#include "panel/ui/panel_view.h"
#include "panel/ui/style_preview.h"
#include "settings/line_look.h"
#include "settings/line_settings.h"
#include "settings/prefs_store.h"
#include "temp_env.h"
#include "test_dock_host.h"

using namespace kestrelle;

namespace {

int selectedCell(const MenuRowView* row) {
  for (std::size_t i = 0; i < row->cells().size(); ++i) {
    if (row->cells()[i].selected) return int(i);
  }
  return -1;
}

void clickCell(MenuRowView* row, std::size_t cell) {
  const QPoint at = MenuRow::cellRect(cell, 0).center().toPoint();
  QTest::mousePress(row, Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseRelease(row, Qt::LeftButton, Qt::NoModifier, at);
}

class PanelTest : public ::testing::Test {
 protected:
  TempEnv env_;
  DockModel model_;
};

TEST_F(PanelTest, ShowsTheDefaultsWhenNothingIsStored) {
  PanelView panel(model_);
  EXPECT_EQ(panel.width(), 380);
  EXPECT_EQ(panel.lineCountLabel()->text(), "0 lines");
  EXPECT_EQ(selectedCell(panel.colorRow()), 0);
  EXPECT_EQ(selectedCell(panel.thicknessRow()), -1) << "1.0 is no preset";
  EXPECT_EQ(selectedCell(panel.heightRow()), 2);
  EXPECT_FALSE(panel.removeAllButton()->isEnabled());
  EXPECT_EQ(panel.colorRow()->size(), QSize(26 * 9 + 3 * 8, 34)) << "rows have no inset";
  EXPECT_FALSE(panel.undoButton()->isVisibleTo(&panel));
}

TEST_F(PanelTest, FollowsTheModel) {
  PanelView panel(model_);
  model_.setLineCount(1);
  EXPECT_EQ(panel.lineCountLabel()->text(), "1 line");
  EXPECT_TRUE(panel.removeAllButton()->isEnabled());
  model_.setLineCount(2);
  EXPECT_EQ(panel.lineCountLabel()->text(), "2 lines");

  EXPECT_TRUE(panel.sortButton()->isVisibleTo(&panel));
  EXPECT_FALSE(panel.accessButton()->isVisibleTo(&panel));
  model_.setTrusted(false);
  EXPECT_FALSE(panel.sortButton()->isVisibleTo(&panel));
  EXPECT_TRUE(panel.accessButton()->isVisibleTo(&panel));
  EXPECT_TRUE(panel.colorRow()->isEnabled()) << "the swatches stay usable";

  model_.setTrusted(true);
  model_.setCanUndoSort(true);
  EXPECT_TRUE(panel.undoButton()->isVisibleTo(&panel));
  model_.setOpenAtLogin(true);
  EXPECT_TRUE(panel.openAtLoginBox()->isChecked());

  EXPECT_FALSE(panel.unreadableLabel()->isVisibleTo(&panel));
  model_.setUnreadableReason(QStringLiteral("The bus has stopped."));
  EXPECT_TRUE(panel.unreadableLabel()->isVisibleTo(&panel));
  EXPECT_EQ(panel.unreadableLabel()->text(), "The bus has stopped.");
  model_.setUnreadableReason({});
  EXPECT_FALSE(panel.unreadableLabel()->isVisibleTo(&panel));
}

// Why the Dock cannot be read reaches the panel from the host at the next refresh (a host's
// change starts one), and leaves with it, also while the Dock reads the same all along.
TEST(PanelReason, TheHostsReasonReachesThePanelAndLeaves) {
  TempEnv env;
  FakeAxClient ax;
  ax.buildDock();
  TestDockHost host(ax);
  host.announces = true;
  AppController c(host, {.modifiers = [] { return Qt::NoModifier; }});
  c.applicationDidFinishLaunching();
  EXPECT_TRUE(c.model().unreadableReason().isEmpty());
  host.unreadable = QStringLiteral("The bus has stopped.");
  c.refresh();
  EXPECT_EQ(c.model().unreadableReason(), "The bus has stopped.");
  host.unreadable.clear();
  c.refresh();
  EXPECT_TRUE(c.model().unreadableReason().isEmpty());
}

TEST_F(PanelTest, SwatchesWriteTheGlobalSettingsAndShowStoredValuesUnclamped) {
  PanelView panel(model_);
  PrefsDomain& prefs = Preferences::standard();
  clickCell(panel.colorRow(), 1);
  clickCell(panel.thicknessRow(), 2);
  clickCell(panel.heightRow(), 1);
  // What the controller's refresh does after every write: the stored values into the model.
  model_.setLineSettings(LineLook::stored());
  EXPECT_EQ(prefs.stringForKey(LineSettings::colorKey), QString("#FF3B30FF"));
  EXPECT_EQ(prefs.objectForKey(LineSettings::thicknessKey), QVariant(6.0));
  EXPECT_EQ(prefs.objectForKey(LineSettings::heightKey), QVariant(0.75));
  EXPECT_EQ(selectedCell(panel.colorRow()), 1);
  EXPECT_EQ(selectedCell(panel.thicknessRow()), 2);

  // Another process writes values out of range and a colour that does not read: shown as stored
  // once the panel looks again, with no swatch and "Other color…" selected.
  env_.writeDomainFile(
      "org.kestrelle.Kestrelle",
      QVariantMap{{"lineColor", "purple"}, {"lineThickness", 9.0}, {"lineHeight", 1.5}});
  model_.setLineSettings(LineLook::stored());
  EXPECT_EQ(selectedCell(panel.colorRow()), 8);
  EXPECT_EQ(selectedCell(panel.thicknessRow()), -1);
  EXPECT_EQ(selectedCell(panel.heightRow()), -1);
  EXPECT_EQ(LineLook::stored().thickness, 9.0);
}

TEST_F(PanelTest, ControlsReachTheController) {
  int sorts = 0, undos = 0, access = 0, welcome = 0, toggles = 0, custom = 0;
  model_.onSort = [&] { ++sorts; };
  model_.onUndoSort = [&] { ++undos; };
  model_.onOpenAccessibility = [&] { ++access; };
  model_.onShowWelcome = [&] { ++welcome; };
  model_.onCustomDefaultColor = [&] { ++custom; };
  // The switch fails: the box shows what the model then reports, not the click.
  model_.onToggleLogin = [&] {
    ++toggles;
    model_.setOpenAtLogin(false);
  };
  model_.setCanUndoSort(true);
  model_.setLineCount(3);
  Preferences::standard().setObject(kDefaultsKey, QStringList{"/Applications/Mail.app"});
  PanelView panel(model_);

  panel.sortButton()->click();
  panel.undoButton()->click();
  panel.openAtLoginBox()->click();
  EXPECT_FALSE(panel.openAtLoginBox()->isChecked());
  clickCell(panel.colorRow(), 8);
  model_.setTrusted(false);
  panel.accessButton()->click();
  panel.findChild<QToolButton*>()->click();
  EXPECT_EQ(std::vector<int>({sorts, undos, access, welcome, toggles, custom}),
            std::vector<int>({1, 1, 1, 1, 1, 1}));

  panel.removeAllButton()->click();
  EXPECT_EQ(Preferences::standard().stringArrayForKey(kDefaultsKey), QStringList{});
  EXPECT_EQ(Preferences::standard().dictionaryForKey(LineStyles::key), QVariantMap{});
}

// Where Option is not heard the panel offers its own way into edit mode, and its hint says so;
// elsewhere it shows neither.
TEST_F(PanelTest, EditLinesIsOfferedOnlyWhereOptionIsNotHeard) {
  int edits = 0;
  model_.onEditLines = [&] { ++edits; };
  {
    PanelView panel(model_);
    EXPECT_EQ(panel.editButton(), nullptr);
    EXPECT_TRUE(panel.hintLabel()->text().startsWith("Hold \u2325 Option"));
  }
  model_.offersEditLines = true;
  PanelView panel(model_);
  ASSERT_NE(panel.editButton(), nullptr);
  EXPECT_EQ(panel.editButton()->text(), "Edit Lines\u2026");
  EXPECT_TRUE(panel.hintLabel()->text().startsWith("Click Edit Lines\u2026"));
  EXPECT_TRUE(panel.editButton()->isVisibleTo(&panel));
  EXPECT_EQ(panel.width(), 380);
  panel.editButton()->click();
  EXPECT_EQ(edits, 1);
  // It belongs with editing, which needs access.
  model_.setTrusted(false);
  EXPECT_FALSE(panel.editButton()->isVisibleTo(&panel));
}

TEST(PanelPopover, TheStatusItemOpensClosesAndReopensTheSamePanel) {
  TempEnv env;
  FakeAxClient ax;
  ax.buildDock();
  TestDockHost host(ax);
  AppController c(host, {.modifiers = [] { return Qt::NoModifier; }});
  c.showPanel();
  EXPECT_EQ(c.popover(), nullptr) << "no panel before the status item exists";

  c.applicationDidFinishLaunching();
  ASSERT_TRUE(c.statusItem());
  QWidget* item = c.statusItem()->window();
  ASSERT_TRUE(item);
  EXPECT_EQ(item->windowTitle(), "kestrelle-status");
  EXPECT_EQ(item->x() + item->width(), 1440 - 8) << "at the top right of the primary screen";

  QTest::mouseClick(item, Qt::LeftButton);
  Popover* popover = c.popover();
  ASSERT_TRUE(popover);
  EXPECT_TRUE(popover->isVisible());
  EXPECT_GT(popover->y(), item->geometry().bottom());
  EXPECT_LE(popover->geometry().right(), 1440);
  QTest::mouseClick(item, Qt::LeftButton);
  EXPECT_FALSE(popover->isVisible());
  QTest::mouseClick(item, Qt::LeftButton);
  EXPECT_EQ(c.popover(), popover);
  EXPECT_TRUE(popover->isVisible());

  // The colour dialog works beside it; a click anywhere else closes it.
  c.model().onCustomDefaultColor();
  const QRect dialog = c.colorDialog()->frameGeometry();
  popover->pressedAt(dialog.center(), {dialog});
  EXPECT_TRUE(popover->isVisible());
  popover->pressedAt(popover->geometry().center(), {});
  EXPECT_TRUE(popover->isVisible());
  popover->pressedAt(QPoint(5, 800), {dialog});
  EXPECT_FALSE(popover->isVisible());

  // A second launch opens it; the welcome window closes it first.
  c.applicationShouldHandleReopen();
  EXPECT_TRUE(popover->isVisible());
  c.model().onShowWelcome();
  EXPECT_FALSE(popover->isVisible());
  ASSERT_TRUE(c.welcomeWindow());
  EXPECT_TRUE(c.welcomeWindow()->isVisible());
}

}  // namespace
