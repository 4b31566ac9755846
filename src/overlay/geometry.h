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

  double crossMid() const { return crossMin + crossSpan * 0.5 + Style::centerOffset; }
  double lineLength() const {
    const double l = crossSpan - 2 * Style::endInset;
    return l > 0 ? l : 0;
  }
  bool operator==(const Gap&) const = default;
};

// Accessibility space: origin top-left of the primary screen, y down. Window space: origin
// bottom-left of the primary screen, y up. The conversions take the primary screen's height as an
// argument so that they stay pure; the ui layer supplies it.
namespace Geometry {
QRectF toAppKit(const QRectF& axRect, double mainHeight);
QPointF toAX(const QPointF& windowPoint, double mainHeight);
// Window space to the desktop's own coordinates (top-left origin of the virtual desktop, y down),
// and a desktop point back to window space. Both spaces count from the primary screen, so its
// position on the desktop is added: a screen left of or above it must not shift the lines.
QRectF toScreen(const QRectF& windowRect, double mainHeight, QPointF primaryOrigin = {});
QPointF fromScreen(QPointF desktopPoint, double mainHeight, QPointF primaryOrigin = {});

std::vector<Gap> gaps(const std::vector<DockItem>& items, bool horizontal);
QRectF lineHitRect(const Gap& gap, bool horizontal, double thickness, double length);
QRectF zoneRect(const Gap& gap, bool horizontal);

// The gaps whose item lies at least partly on one of the screens (accessibility space: each
// screen's rectangle counted from the primary screen's top-left): a Dock that slid off its edge
// leaves no line hanging where it was, while one sliding in brings its lines. The primary screen
// alone is not enough: a Dock on a screen below it or beside it keeps its gaps too.
std::vector<Gap> onScreen(const std::vector<Gap>& gaps, bool horizontal,
                          const std::vector<QRectF>& screens);

// The Dock's orientation from its first two items: horizontal unless their vertical middles
// differ by one point or more.
bool isHorizontal(const std::vector<DockItem>& items);
// The smaller side of the first item that is neither a separator nor a spacer.
std::optional<double> iconSize(const std::vector<DockItem>& items);
// The smallest rectangle enclosing every item frame (accessibility space); null when none.
QRectF unionOfFrames(const std::vector<DockItem>& items);
}  // namespace Geometry

}  // namespace kestrelle
