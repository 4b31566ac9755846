// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

#include "dock/dock_item.h"

namespace kestrelle {

namespace Style {
inline constexpr double endInset = 2.0;
inline constexpr double dockHeightRatio = 1.227;
inline constexpr double centerOffset = 0.0;
inline constexpr double pollInterval = 0.5;  // seconds
}  // namespace Style

// The space after one Dock item where a line can stand.
struct Gap {
  QString leftKey;
  double center = 0;
  double crossMin = 0;
  double crossSpan = 0;
  double iconSize = 0;
  double width = 0;  // the room between the two items along the Dock; 0 where they touch or overlap
  int dock = 0;      // the dock it lies in, where there is one per monitor

  double crossMid() const { return crossMin + crossSpan * 0.5 + Style::centerOffset; }
  double lineLength() const {
    const double l = crossSpan - 2 * Style::endInset;
    return l > 0 ? l : 0;
  }
  bool operator==(const Gap&) const = default;
};

// The Dock speaks accessibility space: origin at the top-left of the primary screen, y down.
// Everything inside the program works in the desktop's space instead: origin at the top-left of
// the virtual desktop, y down, the space windows are placed and the pointer is reported in. The
// Dock's frames are converted once, as they are read, and nothing converts back.
namespace Geometry {
// The one conversion: both spaces count down from the top, so it only adds the primary screen's
// position on the desktop (a screen left of or above the primary must not shift the lines).
QRectF toDesktop(const QRectF& axRect, QPointF primaryOrigin);
std::vector<DockItem> toDesktop(std::vector<DockItem> items, QPointF primaryOrigin);

std::vector<Gap> gaps(const std::vector<DockItem>& items, bool horizontal);
QRectF lineHitRect(const Gap& gap, bool horizontal, double thickness, double length);
QRectF zoneRect(const Gap& gap, bool horizontal);

// The gaps whose edit zone lies at least partly on one of the screens: a Dock that slid off its
// edge leaves no line hanging where it was, while one sliding in brings its lines. The primary
// screen alone is not enough: a Dock on a screen below it or beside it keeps its gaps too.
std::vector<Gap> onScreen(const std::vector<Gap>& gaps, bool horizontal,
                          const std::vector<QRectF>& screens);

// The Dock's orientation from its first two items: horizontal unless their vertical middles
// differ by one point or more.
bool isHorizontal(const std::vector<DockItem>& items);
// The smaller side of the first item that is neither a separator nor a spacer.
std::optional<double> iconSize(const std::vector<DockItem>& items);
// The smallest rectangle enclosing every item frame (accessibility space); null when none.
QRectF unionOfFrames(const std::vector<DockItem>& items);
// The same for the items of one dock only.
QRectF dockRect(const std::vector<DockItem>& items, int dock);
}  // namespace Geometry

}  // namespace kestrelle
