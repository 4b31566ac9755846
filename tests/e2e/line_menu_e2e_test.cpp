// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The line menu on the real kestrelle-dock and kestrelle: a right-click on a line or, in edit
// mode, on its zone opens it; its swatches style that one line, "Other color…" opens the colour
// dialog, "Remove Line" removes it. Driven with xdotool, checked through the preference file, the
// window list and screenshots.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QThread>
#include <QVariantMap>

#include "desktop.h"
#include "dock_tiles.h"
#include "shots.h"

using namespace std::chrono_literals;

namespace {

const QString kMail = "/Applications/Mail.app";
const QString kNotes = "/Applications/Notes.app";
const QString kApp = "org.kestrelle.Kestrelle";

// Where things stand in the menu, from its top-left corner: the rows are 34 points high under
// "Remove Line" and a separator; a row's cell i is centred 27 + 29 i points from its left.
constexpr int kRemoveY = 11;
constexpr int kColourRowY = 41;
constexpr int kThicknessRowY = 75;
QPoint cell(const QRect& menu, int rowY, int index) {
  return menu.topLeft() + QPoint(27 + 29 * index, rowY);
}

// How many pixels across the line window, on its middle row, show the Red preset (a hairline
// blends into its neighbours, so only its hue is asked for).
int redRun(const QImage& shot, const QRect& window) {
  int run = 0;
  for (int x = window.left(); x <= window.right(); ++x) {
    const QColor c(shot.pixel(x, window.center().y()));
    run += c.red() > 120 && c.green() < c.red() / 2 && c.blue() < c.red() / 2;
  }
  return run;
}

class Menus {
 public:
  explicit Menus(Desktop& desktop) : d(desktop) {}
  QVariantMap settings() { return d.env().readDomainFile(kApp).toMap(); }
  QVariantMap style(const QString& key) {
    return settings().value("lineStyles").toMap().value(key).toMap();
  }
  void click(QPoint at, const char* button = "1") {
    d.xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.1",
               "click", button});
  }
  std::optional<QRect> menu(const QString& key) {
    return d.windowGeometry("kestrelle-menu " + key);
  }
  std::optional<QRect> openMenu(QPoint at, const QString& key) {
    click(at, "3");
    std::optional<QRect> m;
    Desktop::waitFor([&] { return bool(m = menu(key)); }, 2s);
    return m;
  }
  std::optional<QRect> line(const QString& key) {
    return d.windowGeometry("kestrelle-line " + key);
  }
  void save(const QImage& shot, const QString& name) { saveShot(shot, name); }
  Desktop& d;
};

TEST(LineMenu, StylesOneLineAndRemovesItFromTheLineAndFromItsZone) {
  Desktop d(/*compositor=*/true);
  ASSERT_TRUE(d.ok()) << "no X display could be started";
  Menus m(d);
  d.env().writeDomainFile(
      "com.apple.dock",
      QVariantMap{
          {"persistent-apps", QVariantList{dock_tiles::app("Mail"), dock_tiles::app("Safari"),
                                           dock_tiles::app("Notes"), dock_tiles::app("Music")}},
          {"tilesize", qlonglong(36)},
          {"orientation", "bottom"}});
  d.env().writeDomainFile(
      kApp, QVariantMap{{"lineAfter", QStringList{kMail, kNotes}}, {"welcomeShown", true}});
  d.dockCommand({"--privacy", "grant", kApp});
  d.startDock();
  d.startApp();
  std::optional<QRect> line;
  ASSERT_TRUE(Desktop::waitFor([&] { return bool(line = m.line(kMail)); }, Desktop::appStart));
  ASSERT_TRUE(Desktop::waitFor([&] { return bool(m.line(kNotes)); }, 2s));

  // A right-click opens the menu; the release of that same click chooses nothing.
  std::optional<QRect> menu = m.openMenu(line->center(), kMail);
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->width(), 286);
  QThread::msleep(300);
  EXPECT_FALSE(m.settings().contains("lineStyles"));

  // Hovering the Red swatch names it.
  const QPoint red = cell(*menu, kColourRowY, 1);
  d.xdotool({"mousemove", QString::number(red.x()), QString::number(red.y() + 1)});
  QThread::msleep(1200);
  m.save(d.screenshot(), "line-menu-hover.png");

  // Red: written as the line's own colour, the global colour untouched, the menu closed.
  m.click(red);
  ASSERT_TRUE(Desktop::waitFor(
      [&] { return m.style(kMail).value("color").toString() == "#FF3B30FF"; }, 2s));
  EXPECT_FALSE(m.settings().contains("lineColor"));
  EXPECT_TRUE(Desktop::waitFor([&] { return !m.menu(kMail); }, 1s));
  EXPECT_TRUE(Desktop::waitFor([&] { return redRun(d.screenshot(), *line) > 0; }, 2s));

  // Pressed on Blue and released on Green: Green. Then pressed on the line, dragged into the
  // menu and released on Red: Red.
  menu = m.openMenu(line->center(), kMail);
  ASSERT_TRUE(menu);
  const QPoint blue = cell(*menu, kColourRowY, 5);
  const QPoint green = cell(*menu, kColourRowY, 4);
  d.xdotool({"mousemove", QString::number(blue.x()), QString::number(blue.y()), "sleep", "0.1",
             "mousedown", "1", "sleep", "0.1", "mousemove", QString::number(green.x()),
             QString::number(green.y()), "sleep", "0.1", "mouseup", "1"});
  ASSERT_TRUE(
      Desktop::waitFor([&] { return m.style(kMail).value("color").toString() == "#34C759FF"; }, 2s))
      << m.style(kMail).value("color").toString().toStdString();
  EXPECT_TRUE(Desktop::waitFor([&] { return !m.menu(kMail); }, 1s));

  d.xdotool({"mousemove", QString::number(line->center().x()), QString::number(line->center().y()),
             "sleep", "0.1", "mousedown", "3"});
  ASSERT_TRUE(Desktop::waitFor([&] { return bool(menu = m.menu(kMail)); }, 2s));
  const QPoint redAgain = cell(*menu, kColourRowY, 1);
  d.xdotool({"mousemove", QString::number(redAgain.x()), QString::number(redAgain.y()), "sleep",
             "0.2", "mouseup", "3"});
  ASSERT_TRUE(
      Desktop::waitFor([&] { return m.style(kMail).value("color").toString() == "#FF3B30FF"; }, 2s))
      << m.style(kMail).value("color").toString().toStdString();
  EXPECT_TRUE(Desktop::waitFor([&] { return !m.menu(kMail); }, 1s));

  // 6 pt keeps the colour; at this tile size the line now needs room, and the Dock gets a spacer
  // right after Mail.
  menu = m.openMenu(line->center(), kMail);
  ASSERT_TRUE(menu);
  m.click(cell(*menu, kThicknessRowY, 2));
  m.save(d.screenshot(), "line-menu-6pt.png");
  ASSERT_TRUE(Desktop::waitFor([&] { return m.style(kMail).value("thickness") == 6.0; }, 2s))
      << m.style(kMail).value("thickness").toString().toStdString();
  EXPECT_EQ(m.style(kMail).value("color").toString(), "#FF3B30FF");
  auto spacerAfterMail = [&] {
    const auto items = d.listDock();
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
      if (items[i].key == kMail) return items[i + 1].subrole == "AXSpacerDockItem";
    }
    return false;
  };
  ASSERT_TRUE(Desktop::waitFor(spacerAfterMail, 8s));
  // Centred in the spacer's room, drawn 6 pixels wide.
  ASSERT_TRUE(Desktop::waitFor(
      [&] {
        const auto l = m.line(kMail);
        if (!l) return false;
        line = l;
        return redRun(d.screenshot(), *l) == 6;
      },
      8s));

  // "Other color…" opens the colour dialog; a colour chosen there is the line's at once.
  menu = m.openMenu(line->center(), kMail);
  ASSERT_TRUE(menu);
  m.click(cell(*menu, kColourRowY, 8));
  std::optional<QRect> dialog;
  ASSERT_TRUE(Desktop::waitFor([&] { return bool(dialog = d.windowGeometry("Colors")); }, 3s));
  m.save(d.screenshot(), "colour-dialog.png");
  m.click(dialog->topLeft() + QPoint(24, 90));  // the basic colours' blue
  EXPECT_TRUE(
      Desktop::waitFor([&] { return m.style(kMail).value("color").toString() == "#0000FFFF"; }, 2s))
      << m.style(kMail).value("color").toString().toStdString();
  EXPECT_EQ(m.style(kMail).value("thickness"), 6.0);

  // "Remove Line" takes the key and its style.
  menu = m.openMenu(line->center(), kMail);
  ASSERT_TRUE(menu);
  m.click(menu->topLeft() + QPoint(60, kRemoveY));
  ASSERT_TRUE(Desktop::waitFor(
      [&] { return m.settings().value("lineAfter").toStringList() == QStringList{kNotes}; }, 2s));
  EXPECT_TRUE(m.style(kMail).isEmpty());

  // The same menu from the zone of a line, in edit mode.
  std::optional<QRect> notes;
  ASSERT_TRUE(Desktop::waitFor([&] { return bool(notes = m.line(kNotes)); }, 2s));
  d.xdotool({"keydown", "alt"});
  ASSERT_TRUE(Desktop::waitFor([&] { return !d.visibleTitles("kestrelle-zone ").isEmpty(); }, 2s));
  menu = m.openMenu(notes->center(), kNotes);
  ASSERT_TRUE(menu);
  m.click(menu->topLeft() + QPoint(60, kRemoveY));
  d.xdotool({"keyup", "alt"});
  EXPECT_TRUE(Desktop::waitFor(
      [&] { return m.settings().value("lineAfter").toStringList().isEmpty(); }, 2s));
}

}  // namespace
