// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The line menu, its swatch rows and the shared colour dialog, through the controller on the
// offscreen platform with the Dock's accessibility tree held in memory.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidgetAction>

#include "app/app_controller.h"
#include "fake_ax.h"
#include "gui/rgba_color.h"
#include "overlay/ui/line_window.h"
#include "panel/ui/menu_row_view.h"
#include "settings/line_settings.h"
#include "settings/prefs_store.h"
#include "temp_env.h"
#include "test_dock_host.h"

using namespace kestrelle;

namespace {

const QString kMail = "/Applications/Mail.app";
const QString kSafari = "/Applications/Safari.app";
const QString kNotes = "/Applications/Notes.app";

class LineMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ax_.showBottomDock({"Finder", "Mail", "Safari", "Notes", "Music"});
    Preferences::standard().setObject(kDefaultsKey, QStringList{kMail, kNotes});
  }
  ControllerServices services() {
    return {.mainHeight = [] { return 900.0; }, .modifiers = [] { return Qt::NoModifier; }};
  }
  static std::vector<MenuRowView*> rows(QMenu* menu) {
    std::vector<MenuRowView*> found;
    for (QAction* a : menu->actions()) {
      if (auto* w = qobject_cast<QWidgetAction*>(a))
        found.push_back(qobject_cast<MenuRowView*>(w->defaultWidget()));
    }
    return found;
  }
  static StyleMap styles() { return LineStyles::all(); }
  // Press and release with the left button at the centre of a cell of a row.
  static void clickCell(MenuRowView* row, std::size_t cell) {
    const QPoint at = MenuRow::cellRect(cell).center().toPoint();
    QTest::mousePress(row, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(row, Qt::LeftButton, Qt::NoModifier, at);
  }

  TempEnv env_;
  FakeAxClient ax_;
  TestDockHost host_{ax_};
};

TEST_F(LineMenuTest, HoldsTheCommandsAndRowsInOrderWithTheCurrentValuesSelected) {
  Preferences::standard().setObject(LineSettings::colorKey, QString("#FF3B30FF"));
  LineStyles::update(kMail, [](LineStyle& s) { s.thickness = 3.005; });
  AppController c(host_, services());
  EXPECT_EQ(c.lineMenu(std::nullopt), nullptr);

  std::unique_ptr<QMenu> menu(c.lineMenu(kMail));
  ASSERT_TRUE(menu);
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), 7);
  EXPECT_EQ(actions[0]->text(), "Remove Line");
  EXPECT_EQ(actions[0]->data(), QVariant(kMail));
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_TRUE(actions[5]->isSeparator());
  EXPECT_EQ(actions[6]->text(), "Open Kestrelle\u2026");
  for (QAction* a : actions) EXPECT_TRUE(a->isEnabled());

  const auto r = rows(menu.get());
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0]->cells().size(), 9u);
  EXPECT_EQ(r[0]->size(), QSize(286, 34));
  EXPECT_EQ(r[1]->size(), QSize(112, 34));
  EXPECT_TRUE(r[0]->cells()[1].selected) << "the global Red, as the line has no colour";
  EXPECT_TRUE(r[1]->cells()[1].selected) << "3.005 is the 3 pt swatch";
  EXPECT_TRUE(r[2]->cells()[2].selected) << "the global full height";
}

TEST_F(LineMenuTest, AReleaseOverASwatchChoosesItExceptTheReleaseOfTheClickThatOpenedTheMenu) {
  AppController c(host_, services());
  c.refresh();
  LineView* line = c.lineWindows().at(kMail)->line();
  const QPoint onLine = line->rect().center();
  // A right-button press on the line opens the menu under the pointer, the button still held.
  auto openByRightPress = [&] {
    QCursor::setPos(line->mapToGlobal(onLine));
    QTest::mousePress(line, Qt::RightButton, Qt::NoModifier, onLine);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    EXPECT_TRUE(menu);
    return menu;
  };
  auto at = [](std::size_t cell) { return MenuRow::cellRect(cell).center().toPoint(); };

  // Opened with the Red swatch right under the pointer: releasing that click chooses nothing.
  QMenu* menu = openByRightPress();
  ASSERT_TRUE(menu);
  MenuRowView* colours = rows(menu)[0];
  menu->move(menu->pos() + line->mapToGlobal(onLine) - colours->mapToGlobal(at(1)));
  QTest::mouseRelease(colours, Qt::RightButton, Qt::NoModifier, at(1));
  // Nor does a click in the gap between two swatches, which leaves the menu open.
  QTest::mouseClick(colours, Qt::LeftButton, Qt::NoModifier, QPoint(41, 17));
  EXPECT_TRUE(styles().empty());
  EXPECT_TRUE(menu->isVisible());

  // Hovering names the swatch.
  const QPointF over = MenuRow::cellRect(1).center();
  QMouseEvent move(QEvent::MouseMove, over, colours->mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(colours, &move);
  EXPECT_EQ(colours->hover(), 1u);
  EXPECT_EQ(colours->toolTip(), "Red");

  // Pressed on Red, released on Blue: Blue.
  QTest::mousePress(colours, Qt::LeftButton, Qt::NoModifier, at(1));
  QTest::mouseRelease(colours, Qt::LeftButton, Qt::NoModifier, at(5));
  EXPECT_FALSE(menu->isVisible()) << "the menu closes as the choice takes effect";
  EXPECT_EQ(styles().at(kMail).colorHex, QString("#007AFFFF"));
  EXPECT_EQ(Preferences::standard().stringForKey(LineSettings::colorKey), std::nullopt);
  EXPECT_EQ(toQColor(c.lineWindows().at(kMail)->line()->look.color()), QColor(0x00, 0x7A, 0xFF));

  // Pressed on the line, dragged into the menu and released on Green: Green.
  menu = openByRightPress();
  ASSERT_TRUE(menu);
  colours = rows(menu)[0];
  QTest::mouseMove(colours, at(4));
  QTest::mouseRelease(colours, Qt::RightButton, Qt::NoModifier, at(4));
  EXPECT_EQ(styles().at(kMail).colorHex, QString("#34C759FF"));
  EXPECT_FALSE(menu->isVisible());

  // Pressed on the menu's own item, released on a thickness swatch: the menu hands the release
  // to the swatch.
  menu = openByRightPress();
  ASSERT_TRUE(menu);
  QTest::mouseRelease(menu, Qt::RightButton, Qt::NoModifier, QPoint(20, 10));
  ASSERT_TRUE(menu->isVisible());
  const QRect removeItem = menu->actionGeometry(menu->actions()[0]);
  QTest::mousePress(menu, Qt::LeftButton, Qt::NoModifier, removeItem.center());
  MenuRowView* thickness = rows(menu)[1];
  QTest::mouseRelease(menu, Qt::LeftButton, Qt::NoModifier,
                      menu->mapFromGlobal(thickness->mapToGlobal(at(2))));
  EXPECT_EQ(styles().at(kMail).thickness, 6.0);
  EXPECT_EQ(Preferences::standard().stringArrayForKey(kDefaultsKey), (QStringList{kMail, kNotes}));
}

TEST_F(LineMenuTest, ThicknessAndHeightJoinTheLinesOwnColour) {
  LineStyles::update(kMail, [](LineStyle& s) { s.colorHex = "#34C759FF"; });
  AppController c(host_, services());
  c.refresh();

  std::unique_ptr<QMenu> menu(c.lineMenu(kMail));
  clickCell(rows(menu.get())[1], 2);  // 6 pt
  menu.reset(c.lineMenu(kMail));
  clickCell(rows(menu.get())[2], 0);  // half height
  const LineStyle s = styles().at(kMail);
  EXPECT_EQ(s.colorHex, QString("#34C759FF"));
  EXPECT_EQ(s.thickness, 6.0);
  EXPECT_EQ(s.height, 0.5);
  EXPECT_EQ(Preferences::standard().objectForKey(LineSettings::thicknessKey), QVariant());
  EXPECT_EQ(c.lineWindows().at(kMail)->line()->look.thickness, 6.0);
  EXPECT_FALSE(styles().count(kNotes));
}

// The write's own change notification brings the overlay up to date: a choice reads the Dock
// once, not once for the notification and again for the menu.
TEST_F(LineMenuTest, AChoiceReadsTheDockOnce) {
  AppController c(host_, services());
  c.applicationDidFinishLaunching();
  int before = ax_.requests;
  c.refresh();
  const int oneRead = ax_.requests - before;
  ASSERT_GT(oneRead, 0);

  std::unique_ptr<QMenu> menu(c.lineMenu(kMail));
  before = ax_.requests;
  clickCell(rows(menu.get())[1], 2);  // 6 pt
  EXPECT_EQ(ax_.requests - before, oneRead);
  EXPECT_EQ(c.lineWindows().at(kMail)->line()->look.thickness, 6.0);
}

TEST_F(LineMenuTest, RemoveLineTakesTheKeyAndItsStyle) {
  Preferences::standard().setObject(kDefaultsKey, QStringList{kMail, kNotes, kSafari});
  LineStyles::update(kNotes, [](LineStyle& s) { s.height = 0.5; });
  LineStyles::update(kMail, [](LineStyle& s) { s.height = 0.75; });
  AppController c(host_, services());
  c.refresh();

  std::unique_ptr<QMenu> menu(c.lineMenu(kNotes));
  menu->actions()[0]->trigger();
  EXPECT_EQ(Preferences::standard().stringArrayForKey(kDefaultsKey), (QStringList{kMail, kSafari}));
  EXPECT_FALSE(styles().count(kNotes));
  EXPECT_TRUE(styles().count(kMail));
  EXPECT_FALSE(c.lineWindows().count(kNotes));

  // An item that carries no string does nothing.
  c.removeLineFromMenu(QVariant(42));
  c.removeLineFromMenu(QVariant());
  EXPECT_EQ(Preferences::standard().stringArrayForKey(kDefaultsKey), (QStringList{kMail, kSafari}));
}

TEST_F(LineMenuTest, AMenuWhoseLineWasRemovedMeanwhileWritesNothing) {
  Preferences::standard().setObject(kDefaultsKey, QStringList{kMail, kNotes});
  AppController c(host_, services());
  c.refresh();
  std::unique_ptr<QMenu> menu(c.lineMenu(kNotes));
  // Another process takes the line away while the menu is open.
  Preferences::standard().setObject(kDefaultsKey, QStringList{kMail});
  clickCell(rows(menu.get())[0], 1);  // Red
  clickCell(rows(menu.get())[1], 2);  // 6 pt
  EXPECT_FALSE(styles().count(kNotes)) << "a line added there later would inherit it";
}

TEST_F(LineMenuTest, TheColourDialogWritesEveryChangeToItsTargetOnly) {
  AppController c(host_, services());
  c.refresh();
  QSignalSpy writes(&Preferences::instance(), &Preferences::changed);

  // "Other color…" on a line that follows the global colour shows the global colour.
  Preferences::standard().setObject(LineSettings::colorKey, QString("#8E8E93FF"));
  writes.clear();
  std::unique_ptr<QMenu> menu(c.lineMenu(kMail));
  clickCell(rows(menu.get())[0], 8);
  QColorDialog* dialog = c.colorDialog();
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->testOption(QColorDialog::ShowAlphaChannel));
  EXPECT_TRUE(dialog->testOption(QColorDialog::DontUseNativeDialog));
  EXPECT_EQ(dialog->currentColor(), QColor(0x8E, 0x8E, 0x93));
  EXPECT_EQ(writes.count(), 0) << "showing the colour writes nothing";

  // One write for every change the dialog reports (setting a colour with alpha reports the colour
  // and then its alpha).
  QSignalSpy reports(dialog, &QColorDialog::currentColorChanged);
  dialog->setCurrentColor(QColor(0, 0, 255, 128));
  EXPECT_EQ(styles().at(kMail).colorHex, QString("#0000FF80"));
  dialog->setCurrentColor(QColor(0, 255, 0));
  EXPECT_EQ(styles().at(kMail).colorHex, QString("#00FF00FF"));
  EXPECT_EQ(writes.count(), reports.count());
  EXPECT_GE(writes.count(), 2);
  EXPECT_EQ(Preferences::standard().stringForKey(LineSettings::colorKey), QString("#8E8E93FF"));

  // The same dialog, redirected to the global colour.
  c.showCustomColor(ColorTarget::defaultColor());
  EXPECT_EQ(c.colorDialog(), dialog);
  EXPECT_EQ(dialog->currentColor(), QColor(0x8E, 0x8E, 0x93));
  dialog->setCurrentColor(QColor(255, 0, 0));
  EXPECT_EQ(Preferences::standard().stringForKey(LineSettings::colorKey), QString("#FF0000FF"));
  EXPECT_EQ(styles().at(kMail).colorHex, QString("#00FF00FF"));

  // Back on a line that is then removed: its changes write nothing.
  c.showCustomColor(ColorTarget::line(kNotes));
  c.removeLineFromMenu(kNotes);
  writes.clear();
  dialog->setCurrentColor(QColor(1, 2, 3));
  EXPECT_EQ(writes.count(), 0);
  EXPECT_FALSE(styles().count(kNotes));
}

}  // namespace
