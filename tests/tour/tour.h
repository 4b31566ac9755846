// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The tour's shared machinery: the Tour class with its pictures (cropped to what a step shows),
// captions and expectations; each Dock's steps live in a file of their own (mac_steps.cpp,
// plank_steps.cpp, dash_to_dock_steps.cpp, cinnamon_steps.cpp, plasma_steps.cpp) and tour.cpp runs
// them in order.
#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <QVariantMap>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <csignal>

#include "cinnamon_rig.h"
#include "desktop.h"
#include "gnome_rig.h"
#include "overlay/geometry.h"
#include "panel/welcome_rules.h"
#include "plank_desktop.h"
#include "plank_rig.h"
#include "plasma_rig.h"

namespace tour {

using namespace std::chrono_literals;

inline const QString kApp = "org.kestrelle.Kestrelle";
inline const QString kWelcome = "Kestrelle";
inline const QColor kAccent(48, 140, 198);  // the light palette's highlight: a step to do
inline const QString kRedHex = "#FF3B30FF";
inline const QColor kRed(0xFF, 0x3B, 0x30);

// Where things stand inside kestrelle's windows, from their top-left corners; the end-to-end
// tests rely on the same offsets.
constexpr int kMenuColourRowY = 41;  // the line menu's colour swatches
inline QPoint menuCell(const QRect& menu, int rowY, int index) {
  return menu.topLeft() + QPoint(27 + 29 * index, rowY);
}
inline const QPoint kPanelSort(60, 255);
inline const QPoint kPanelUndo(215, 255);

struct Failure {
  QString what;
};

[[noreturn]] inline void fail(const QString& what) {
  throw Failure{what};
}
inline void expect(bool ok, const QString& what) {
  if (!ok) fail(what);
}

inline int distance(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
         std::abs(a.blue() - b.blue());
}
inline bool near(QColor a, QColor b, int tolerance = 24) {
  return distance(a, b) < tolerance;
}

class Tour {
 public:
  explicit Tour(const QString& outDir)
      : out_(outDir), own_(std::make_unique<Desktop>(/*compositor=*/true)), d_(own_.get()) {}

  // The name of the step under way, for the message when it fails.
  QString current() const { return step_; }
  bool ok() const { return d_->ok(); }

  // Every step in order; KESTRELLE_TOUR_STEPS=plank, =dash-to-dock, =cinnamon or =plasma runs that
  // Dock's steps alone, for pictures at another scale or a quicker look.
  void run();

 private:
  // ---- the simulated Mac (mac_steps.cpp) -----------------------------------------------------

  void macSteps();

  void firstLaunch();
  void accessPrompt();
  void grantAccess();
  void editZones();
  void addLines();
  void moveLine();
  void removeLine();
  void lineMenu();
  void customColour();
  void panelTrusted();
  void panelNotTrusted();
  void thickLineWithSpacers();
  void sortByCategory();
  void undoSort();
  void verticalDock();

  // ---- Plank, the Linux dock (plank_steps.cpp) -------------------------------------------

  void plankSteps();
  void plankLines();
  void plankEditZones();
  void plankLineMenu();
  void plankSort();
  QStringList plankOrder() const;
  static QString names(const QStringList& keys);

  // ---- GNOME's Dash-to-Dock (dash_to_dock_steps.cpp) ---------------------------------------

  void dashToDockSteps();
  void dashToDockLines();
  void dashToDockPanel();
  void dashToDockSort();
  QRect gnomeDockArea() const;
  void awayFromDock();

  // ---- Cinnamon's panel (cinnamon_steps.cpp) -----------------------------------------------

  void cinnamonSteps();
  void cinnamonLines();
  void cinnamonSort();
  QRect cinnamonPanelArea() const;
  std::optional<QRect> openCinnamonPanel();

  // ---- KDE Plasma's task manager (plasma_steps.cpp) ----------------------------------------

  void plasmaSteps();
  void plasmaLines();
  void plasmaSort();
  QRect plasmaArea() const;
  std::optional<QRect> plasmaPanel();

  // ---- helpers ----------------------------------------------------------------------------

  void begin(const QString& name) {
    ++number_;
    step_ = QStringLiteral("%1-%2").arg(number_, 2, 10, QChar('0')).arg(name);
    std::fprintf(stderr, "tour: %s\n", qPrintable(step_));
  }

  void findDock() {
    expect(Desktop::waitFor([&] { return bool(dock_ = d_->windowGeometry("Dock")); }, 3s),
           "no Dock window");
  }

  // Lets animations and the compositor's fades come to rest before a picture.
  static void settle() { QThread::msleep(350); }

  QRect screen() const { return QRect(0, 0, 1440, 900); }

  // The picture of one region and its caption, beside each other in the output folder.
  void save(const QImage& shot, const QRect& region, const QString& caption) {
    const QRect area = region.adjusted(-kMargin, -kMargin, kMargin, kMargin) & screen();
    writeOut(shot.copy(area), caption);
  }

  // Two regions of the same moment, one above the other: a window far from the Dock and the Dock.
  void saveTwo(const QImage& shot, const QRect& upper, const QRect& lower, const QString& caption) {
    const QImage a = shot.copy(upper.adjusted(-kMargin, -kMargin, kMargin, kMargin) & screen());
    const QImage b = shot.copy(lower.adjusted(-kMargin, -kMargin, kMargin, kMargin) & screen());
    QImage both(std::max(a.width(), b.width()), a.height() + b.height(), QImage::Format_RGB32);
    both.fill(shot.pixel(1, screen().height() / 2));  // the desktop's own colour
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        both.setPixel(x + (both.width() - a.width()) / 2, y, a.pixel(x, y));
    for (int y = 0; y < b.height(); ++y)
      for (int x = 0; x < b.width(); ++x)
        both.setPixel(x + (both.width() - b.width()) / 2, a.height() + y, b.pixel(x, y));
    writeOut(both, caption);
  }

  void writeOut(const QImage& picture, const QString& caption) {
    const QString base = out_ + '/' + step_;
    // The strongest compression: a few of the pictures are kept in the repository.
    expect(picture.save(base + ".png", "PNG", 0), "cannot write " + base + ".png");
    QFile text(base + ".txt");
    expect(text.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               text.write(caption.toUtf8() + '\n') > 0,
           "cannot write " + base + ".txt");
  }

  QVariantMap settings() { return d_->env().readDomainFile(kApp).toMap(); }
  QStringList lines() { return settings().value("lineAfter").toStringList(); }
  QVariantMap lineStyle(const QString& key) {
    return settings().value("lineStyles").toMap().value(key).toMap();
  }
  bool trusted() const { return d_->dockCommand({"--privacy", "list"}).split('\n').contains(kApp); }
  QStringList dockApps() {
    QStringList names;
    for (const QVariant& tile :
         d_->env().readDomainFile("com.apple.dock").toMap().value("persistent-apps").toList()) {
      const QString label = tile.toMap().value("tile-data").toMap().value("file-label").toString();
      if (!label.isEmpty()) names.append(label);
    }
    return names;
  }

  // In screen pixels, as the screenshots and the window system count.
  std::vector<kestrelle::DockItem> items() const {
    if (!plankReader_) return d_->dockItems();
    std::vector<kestrelle::DockItem> read =
        plankReader_->items().value_or(std::vector<kestrelle::DockItem>{});
    for (kestrelle::DockItem& item : read) {
      const QRectF f = item.frame;
      item.frame = QRectF(f.x() * scale_, f.y() * scale_, f.width() * scale_, f.height() * scale_);
    }
    return read;
  }
  std::vector<kestrelle::Gap> gaps() const { return kestrelle::Geometry::gaps(items(), true); }
  // The middle of the gap after an item, where a user points at its dot or its line.
  QPoint at(const QString& key) const {
    for (const kestrelle::Gap& g : gaps()) {
      if (g.leftKey == key) return QPoint(qRound(g.center), qRound(g.crossMid()));
    }
    fail("no gap after " + key);
  }
  static std::optional<Desktop::Item> spacerAfter(const std::vector<Desktop::Item>& items,
                                                  const QString& key) {
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
      if (items[i].key == key && items[i + 1].subrole == "AXSpacerDockItem") return items[i + 1];
    }
    return std::nullopt;
  }
  qsizetype zones() const { return d_->visibleTitles("kestrelle-zone ").size(); }
  std::optional<QRect> lineWindow(const QString& key) const {
    return d_->windowGeometry("kestrelle-line " + key);
  }
  bool lineShown(const QString& key) const { return bool(lineWindow(key)); }
  QSet<QString> shownLines() const {
    QSet<QString> keys;
    for (const QString& title : d_->visibleTitles("kestrelle-line "))
      keys.insert(title.mid(QStringLiteral("kestrelle-line ").size()));
    return keys;
  }

  // A line centred (within a pixel) in the gap after its item, as the Dock lays it out now.
  bool centredInGap(const QString& key) const {
    const std::optional<QRect> line = lineWindow(key);
    if (!line) return false;
    for (const kestrelle::Gap& g : gaps()) {
      if (g.leftKey == key) return std::abs(line->x() + line->width() / 2.0 - g.center) <= 1.0;
    }
    return false;
  }

  // Plank's icons with the plate around them: Plank's window spans the whole bottom edge.
  QRect plankArea() const {
    QRect area;
    for (const kestrelle::DockItem& item : items()) area |= item.frame.toAlignedRect();
    return area.adjusted(-24, -24, 24, 24) & screen();
  }

  QRect dockArea() const { return *dock_; }

  // The lightest pixel of the row through a point, two pixels either side: a hairline blends
  // into its neighbours.
  static int brightest(const QImage& shot, QPoint p) {
    int most = 0;
    for (int dx = -2; dx <= 2; ++dx)
      most = std::max(most, shot.pixelColor(p + QPoint(dx, 0)).lightness());
    return most;
  }

  // The width of the run of bright pixels through a point, along its row: a white line's
  // thickness.
  static int brightRun(const QImage& shot, QPoint p) {
    auto bright = [&](int x) { return shot.pixelColor(x, p.y()).lightness() > 200; };
    if (!bright(p.x())) return 0;
    int left = p.x();
    int right = p.x();
    while (left > 0 && bright(left - 1)) --left;
    while (right + 1 < shot.width() && bright(right + 1)) ++right;
    return right - left + 1;
  }

  // Whether a hairline through a point shows a colour: it blends into the Dock beside it, so
  // only its hue is asked for, on the row through the point, two pixels either side.
  static bool showsHue(const QImage& shot, QPoint p, QColor colour) {
    for (int dx = -2; dx <= 2; ++dx) {
      const QColor c = shot.pixelColor(p + QPoint(dx, 0));
      const int turn = std::abs(c.hsvHue() - colour.hsvHue());
      if (c.hsvSaturation() > 80 && std::min(turn, 360 - turn) < 12) return true;
    }
    return false;
  }

  // The middle of step 1's badge, a little left of its number so the colour read is its fill:
  // below the header and one row gap, inside the padding.
  static QPoint badge(const QRect& window) {
    namespace Welcome = kestrelle::Welcome;
    const double centre = Welcome::padding + Welcome::badgeSize / 2;
    return window.topLeft() +
           QPoint(int(centre - 8), int(centre + Welcome::iconSize + Welcome::rowSpacing));
  }

  // The filled accent button right of step 1's badge, if the welcome window shows one.
  static std::optional<QRect> accentArea(const QImage& shot, const QRect& window) {
    QRect found;
    for (int y = window.top() + 84; y < window.top() + 200; ++y) {
      for (int x = window.left() + 60; x < window.right(); ++x) {
        // The button's gradient runs through lighter shades of the accent's hue.
        const QColor c = shot.pixelColor(x, y);
        if (std::abs(c.hsvHue() - kAccent.hsvHue()) < 10 && c.hsvSaturation() > 90 &&
            c.value() > 150)
          found |= QRect(x, y, 1, 1);
      }
    }
    if (found.width() < 40 || found.height() < 12) return std::nullopt;
    return found;
  }

  // Kestrelle's tooltip for the point the pointer rests on: a small window of ours, untitled (so
  // it carries the application's name), just below the pointer.
  std::optional<QRect> tooltip(QPoint pointer) const {
    for (const Desktop::Window& w : d_->visibleWindows()) {
      const QRect& r = w.geometry;
      const int reach = 40 * scale_;
      if (w.title == kWelcome && r.height() <= reach && r.top() >= pointer.y() &&
          r.top() <= pointer.y() + reach && std::abs(r.left() - pointer.x()) <= reach)
        return r;
    }
    return std::nullopt;
  }

  // Opens the menu of the line after `key`, rests the pointer on Red until its tooltip shows and
  // saves that picture, then chooses Red: stored as that line's colour, and the menu closes.
  std::optional<QRect> chooseRedInLineMenu(const QString& key, const char* noLine,
                                           const QString& caption) {
    const std::optional<QRect> line = lineWindow(key);
    expect(bool(line), noLine);
    const std::optional<QRect> menu = openMenu(*line, key);
    const QPoint red = menu->topLeft() + menuCell(QRect(), kMenuColourRowY, 1) * scale_;
    const QPoint hover = red + QPoint(0, 1);
    d_->xdotool({"mousemove", QString::number(hover.x()), QString::number(hover.y())});
    std::optional<QRect> tip;
    expect(Desktop::waitFor([&] { return bool(tip = tooltip(hover)); }, 3s),
           "hovering the Red swatch shows no tooltip");
    settle();
    save(d_->screenshot(), menu->united(*tip).united(*line), caption);
    click(red);
    expect(Desktop::waitFor([&] { return lineStyle(key).value("color") == kRedHex; }, 2s),
           "Red was not stored as the line's colour");
    expect(Desktop::waitFor([&] { return !d_->windowGeometry("kestrelle-menu " + key); }, 2s),
           "the menu stays open after a choice");
    return line;
  }

  void click(QPoint p, const char* button = "1") const {
    d_->xdotool({"mousemove", QString::number(p.x()), QString::number(p.y()), "sleep", "0.1",
                 "click", button});
  }

  std::optional<QRect> openMenu(const QRect& line, const QString& key) {
    click(line.center(), "3");
    std::optional<QRect> m;
    expect(
        Desktop::waitFor([&] { return bool(m = d_->windowGeometry("kestrelle-menu " + key)); }, 2s),
        "a right-click on the line opened no menu");
    return m;
  }
  std::optional<QRect> openPanel() {
    std::optional<QRect> panel = d_->windowGeometry("kestrelle-panel");
    if (!panel) {
      click(item_->center());
      expect(
          Desktop::waitFor([&] { return bool(panel = d_->windowGeometry("kestrelle-panel")); }, 2s),
          "the status item opened no panel");
    }
    return panel;
  }
  void closePanel() {
    click(item_->center());
    expect(Desktop::waitFor([&] { return !d_->windowGeometry("kestrelle-panel"); }, 2s),
           "the status item did not close the panel");
  }
  void restartDock() {
    const qint64 pid = d_->dockPid();
    expect(d_->signalDock(SIGTERM), "no Dock to restart");
    expect(Desktop::waitFor(
               [&] { return d_->dockPid() > 1 && d_->dockPid() != pid && !d_->listDock().empty(); },
               5s),
           "the Dock did not come back");
  }
  // Ends the program behind a window, by the pid it announces, as closing its window would.
  void closeWindow(const QString& title);

  static constexpr int kMargin = 16;
  const QPoint kHtmlField{440, 375};

  QString out_;
  std::unique_ptr<Desktop> own_;
  // Plank, with a Desktop of its own, once the simulated Mac has gone.
  std::unique_ptr<PlankDesktop> plank_;
  std::unique_ptr<PlankReader> plankReader_;
  // GNOME Shell with Dash-to-Dock, with a Desktop of its own, once Plank has gone.
  std::unique_ptr<GnomeDesktop> gnome_;
  // Cinnamon, with a Desktop of its own, once GNOME Shell has gone.
  std::unique_ptr<CinnamonDesktop> cinnamon_;

  // kwin_x11 and plasmashell, with a Desktop of their own, once GNOME Shell has gone.
  std::unique_ptr<PlasmaDesktop> plasma_;
  // Plank's steps at this many screen pixels to a logical one.
  const int scale_ = std::max(1, qEnvironmentVariableIntValue("KESTRELLE_TOUR_SCALE"));
  Desktop* d_;
  int number_ = 0;
  QString step_ = "start";
  std::optional<QRect> welcome_;
  std::optional<QRect> dock_;
  std::optional<QRect> item_;
  int trustedHeight_ = 0;
  QStringList before_;
  QStringList linesBefore_;
};

}  // namespace tour
