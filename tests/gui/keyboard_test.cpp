// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The panel and the line menu from the keyboard and through a screen reader's eyes: Tab reaches
// every control, the arrow keys move along a swatch row and Space or Return chooses, and every
// swatch is named, with the current choice selected.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWidgetAction>

#include "app/accessible_menus.h"
#include "app/app_controller.h"
#include "fake_ax.h"
#include "panel/ui/menu_row_view.h"
#include "panel/ui/panel_view.h"
#include "settings/line_look.h"
#include "settings/line_settings.h"
#include "settings/prefs_store.h"
#include "temp_env.h"
#include "test_dock_host.h"

using namespace kestrelle;

namespace {

// The widgets Tab stops at, from the first, once round.
std::vector<QWidget*> tabChain(QWidget* window) {
  std::vector<QWidget*> chain;
  QWidget* first = window->nextInFocusChain();
  while (first != window && !(first->focusPolicy() & Qt::TabFocus && first->isVisibleTo(window)))
    first = first->nextInFocusChain();
  first->setFocus(Qt::TabFocusReason);
  for (int i = 0; i < 40; ++i) {
    QWidget* now = QApplication::focusWidget();
    if (!now || (!chain.empty() && now == chain.front())) break;
    chain.push_back(now);
    QTest::keyClick(now, Qt::Key_Tab);
  }
  return chain;
}

QAccessibleInterface* accessible(QObject* o) {
  return QAccessible::queryAccessibleInterface(o);
}

struct Spoken {
  QString name;
  bool selected;
  bool operator==(const Spoken&) const = default;
};

std::vector<Spoken> spokenCells(MenuRowView* row) {
  std::vector<Spoken> cells;
  QAccessibleInterface* list = accessible(row);
  for (int i = 0; i < list->childCount(); ++i) {
    QAccessibleInterface* cell = list->child(i);
    cells.push_back({cell->text(QAccessible::Name), bool(cell->state().selected)});
  }
  return cells;
}

class KeyboardTest : public ::testing::Test {
 protected:
  KeyboardTest() { model_.setCanUndoSort(true); }
  TempEnv env_;
  DockModel model_;
};

}  // namespace

TEST_F(KeyboardTest, TabReachesEveryControlOfThePanel) {
  for (const bool offersEditLines : {false, true}) {
    DockModel model;
    model.offersEditLines = offersEditLines;
    model.setCanUndoSort(true);
    model.setLineCount(1);
    PanelView panel(model);
    panel.show();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    const std::vector<QWidget*> chain = tabChain(&panel);
    std::vector<QWidget*> expected = {panel.findChild<QToolButton*>(), panel.colorRow(),
                                      panel.thicknessRow(), panel.heightRow()};
    if (offersEditLines) expected.push_back(panel.editButton());
    for (QWidget* w : std::initializer_list<QWidget*>{panel.sortButton(), panel.undoButton(),
                                                      panel.openAtLoginBox(),
                                                      panel.removeAllButton(), panel.quitButton()})
      expected.push_back(w);
    EXPECT_EQ(chain, expected) << "edit lines offered: " << offersEditLines;
  }
}

TEST_F(KeyboardTest, ArrowKeysMoveAlongARowAndSpaceOrReturnChooses) {
  PanelView panel(model_);
  panel.show();
  PrefsDomain& prefs = Preferences::standard();

  // The cursor starts on the choice (White), moves right twice to Orange, and Space takes it.
  MenuRowView* colors = panel.colorRow();
  colors->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(colors->current(), 0u);
  QTest::keyClick(colors, Qt::Key_Right);
  QTest::keyClick(colors, Qt::Key_Right);
  QTest::keyClick(colors, Qt::Key_Space);
  EXPECT_EQ(prefs.stringForKey(LineSettings::colorKey), QString("#FF9500FF"));

  // Ends hold: Left at the first cell stays there, End goes to the last; Return chooses.
  MenuRowView* thickness = panel.thicknessRow();
  thickness->setFocus(Qt::TabFocusReason);
  QTest::keyClick(thickness, Qt::Key_Left);
  QTest::keyClick(thickness, Qt::Key_Left);
  QTest::keyClick(thickness, Qt::Key_Return);
  EXPECT_EQ(prefs.objectForKey(LineSettings::thicknessKey), QVariant(2.0));
  QTest::keyClick(thickness, Qt::Key_End);
  QTest::keyClick(thickness, Qt::Key_Right);
  QTest::keyClick(thickness, Qt::Key_Enter);
  EXPECT_EQ(prefs.objectForKey(LineSettings::thicknessKey), QVariant(6.0));

  // The refresh brings the stored values back; the cursor stays where the keyboard left it.
  model_.setLineSettings(LineLook::stored());
  EXPECT_TRUE(thickness->cells()[2].selected);
  EXPECT_EQ(thickness->current(), 2u);
  // A click chooses too, and the keyboard goes on from there: Left from Blue is Green.
  const QPoint blue = colors->cellFrame(5).center().toPoint();
  QTest::mousePress(colors, Qt::LeftButton, Qt::NoModifier, blue);
  QTest::mouseRelease(colors, Qt::LeftButton, Qt::NoModifier, blue);
  EXPECT_EQ(prefs.stringForKey(LineSettings::colorKey), QString("#007AFFFF"));
  QTest::keyClick(colors, Qt::Key_Left);
  QTest::keyClick(colors, Qt::Key_Space);
  EXPECT_EQ(prefs.stringForKey(LineSettings::colorKey), QString("#34C759FF"));
  // A key the row does not take goes on to the window: nothing chosen.
  QTest::keyClick(panel.heightRow(), Qt::Key_Down);
  EXPECT_FALSE(prefs.objectForKey(LineSettings::heightKey).isValid());
}

TEST_F(KeyboardTest, AScreenReaderHearsEverySwatchByNameAndTheChoiceAsSelected) {
  Preferences::standard().setObject(LineSettings::thicknessKey, 2.0);
  Preferences::standard().setObject(LineSettings::heightKey, 0.75);
  model_.setLineSettings(LineLook::stored());
  PanelView panel(model_);
  panel.show();
  panel.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));

  EXPECT_EQ(accessible(panel.findChild<QToolButton*>())->text(QAccessible::Name),
            "Getting started");
  EXPECT_EQ(accessible(panel.colorRow())->role(), QAccessible::List);
  EXPECT_EQ(accessible(panel.colorRow())->text(QAccessible::Name), "Color");
  const std::vector<Spoken> colors = spokenCells(panel.colorRow());
  ASSERT_EQ(colors.size(), 9u);
  EXPECT_EQ(colors.front(), (Spoken{"White", true}));
  EXPECT_EQ(colors.back(), (Spoken{"Other color\u2026", false}));
  EXPECT_EQ(spokenCells(panel.thicknessRow()),
            (std::vector<Spoken>{{"Thickness 2 points", true},
                                 {"Thickness 3 points", false},
                                 {"Thickness 6 points", false}}));
  EXPECT_EQ(spokenCells(panel.heightRow()),
            (std::vector<Spoken>{
                {"Height half", false}, {"Height three quarters", true}, {"Height full", false}}));
  // The tooltip's sentence stays as the cell's description.
  EXPECT_EQ(accessible(panel.heightRow())->child(1)->text(QAccessible::Description),
            "Three-quarters of the Dock's height");

  // A cell's frame is where the row draws it; its press action chooses it.
  QAccessibleInterface* red = accessible(panel.colorRow())->child(1);
  EXPECT_TRUE(red->rect().contains(
      panel.colorRow()->mapToGlobal(panel.colorRow()->cellFrame(1).center().toPoint())));
  EXPECT_EQ(red->rect().size(), QSize(26, 26));
  EXPECT_EQ(
      accessible(panel.colorRow())->childAt(red->rect().center().x(), red->rect().center().y()),
      red);
  red->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(Preferences::standard().stringForKey(LineSettings::colorKey), QString("#FF3B30FF"));

  // The focused cell follows the keyboard.
  panel.heightRow()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(panel.heightRow(), Qt::Key_Right);
  EXPECT_TRUE(accessible(panel.heightRow())->child(2)->state().focused);
  EXPECT_FALSE(accessible(panel.heightRow())->child(1)->state().focused);
  EXPECT_EQ(accessible(panel.heightRow())->focusChild(), accessible(panel.heightRow())->child(2));
}

TEST_F(KeyboardTest, TheLineMenuIsChosenFromWithTheKeyboardAlone) {
  const QString mail = "/Applications/Mail.app";
  FakeAxClient ax;
  ax.showBottomDock({"Finder", "Mail", "Safari"});
  Preferences::standard().setObject(kDefaultsKey, QStringList{mail});
  TestDockHost host{ax};
  AppController c(host,
                  {.mainHeight = [] { return 900.0; }, .modifiers = [] { return Qt::NoModifier; }});
  AccessibleMenus::install();
  QMenu* menu = c.lineMenu(mail);
  ASSERT_TRUE(menu);
  // On the bus: its items by name, its swatch rows as lists of swatches.
  QAccessibleInterface* tree = accessible(menu);
  EXPECT_EQ(tree->text(QAccessible::Name), "Line");
  ASSERT_EQ(tree->childCount(), 7);
  EXPECT_EQ(tree->child(0)->role(), QAccessible::MenuItem);
  EXPECT_EQ(tree->child(0)->text(QAccessible::Name), "Remove Line");
  EXPECT_EQ(tree->child(1)->role(), QAccessible::Separator);
  EXPECT_EQ(tree->child(3)->role(), QAccessible::List);
  EXPECT_EQ(tree->child(3)->text(QAccessible::Name), "Thickness");
  EXPECT_EQ(tree->child(3)->parent(), tree);
  EXPECT_EQ(tree->indexOfChild(tree->child(4)), 4);
  EXPECT_EQ(tree->child(4)->child(2)->text(QAccessible::Name), "Height full");
  EXPECT_EQ(tree->child(6)->text(QAccessible::Name), "Open Kestrelle\u2026");
  menu->popup(QPoint(400, 300));
  ASSERT_EQ(QApplication::activePopupWidget(), menu);
  // The application lists the open menu beside its windows.
  QAccessibleInterface* app = accessible(qApp);
  EXPECT_EQ(app->child(app->childCount() - 1), tree);
  EXPECT_EQ(app->indexOfChild(tree), app->childCount() - 1);

  // Down from the top: "Remove Line", then the colour row, which takes the focus.
  QTest::keyClick(menu, Qt::Key_Down);
  EXPECT_EQ(menu->activeAction()->text(), "Remove Line");
  QTest::keyClick(menu, Qt::Key_Down);
  auto* row = qobject_cast<MenuRowView*>(QApplication::focusWidget());
  ASSERT_TRUE(row) << "the colour row has the focus";
  EXPECT_EQ(accessible(row)->text(QAccessible::Name), "Color");
  // Right to Red and Return: the line's own colour, and the menu closes.
  QTest::keyClick(row, Qt::Key_Right);
  QTest::keyClick(row, Qt::Key_Return);
  EXPECT_EQ(LineStyles::styleFor(mail)->colorHex, QString("#FF3B30FF"));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}
