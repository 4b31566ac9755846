// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "overlay/geometry.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kestrelle::Geometry {
namespace {

// Edges and sizes of a rectangle whatever the sign of its width and height, as rectangle
// arithmetic on the Mac reads them.
double minX(const QRectF& r) {
  return std::min(r.x(), r.x() + r.width());
}
double maxX(const QRectF& r) {
  return std::max(r.x(), r.x() + r.width());
}
double minY(const QRectF& r) {
  return std::min(r.y(), r.y() + r.height());
}
double maxY(const QRectF& r) {
  return std::max(r.y(), r.y() + r.height());
}
double width(const QRectF& r) {
  return std::fabs(r.width());
}
double height(const QRectF& r) {
  return std::fabs(r.height());
}
double midX(const QRectF& r) {
  return minX(r) + width(r) * 0.5;
}
double midY(const QRectF& r) {
  return minY(r) + height(r) * 0.5;
}

}  // namespace

QRectF toDesktop(const QRectF& axRect, QPointF primaryOrigin) {
  return axRect.translated(primaryOrigin);
}

std::vector<DockItem> toDesktop(std::vector<DockItem> items, QPointF primaryOrigin) {
  for (DockItem& item : items) item.frame = toDesktop(item.frame, primaryOrigin);
  return items;
}

std::vector<Gap> gaps(const std::vector<DockItem>& items, bool horizontal) {
  std::vector<Gap> result;
  for (std::size_t i = 0; i + 1 < items.size(); ++i) {
    const DockItem& left = items[i];
    const DockItem& right = items[i + 1];
    if (left.isSeparator() || right.isSeparator() || left.isSpacer()) continue;
    // The last item of one monitor's dock and the first of the next have no room between them.
    if (left.dock != right.dock) continue;

    const QRectF& l = left.frame;
    const QRectF& r = right.frame;
    Gap gap;
    gap.leftKey = left.key;
    gap.dock = left.dock;
    if (horizontal) {
      gap.width = std::max(0.0, minX(r) - maxX(l));
      gap.center = right.isSpacer() ? midX(r) : (maxX(l) + minX(r)) * 0.5;
      gap.crossMin = minY(l);
      gap.crossSpan = height(l);
    } else {
      gap.width = std::max(0.0, minY(r) - maxY(l));
      gap.center = right.isSpacer() ? midY(r) : (maxY(l) + minY(r)) * 0.5;
      gap.crossMin = minX(l);
      gap.crossSpan = width(l);
    }
    gap.iconSize = std::min(width(l), height(l));
    result.push_back(gap);
  }
  return result;
}

QRectF lineHitRect(const Gap& gap, bool horizontal, double thickness, double length) {
  // Never thinner than 10 points across, so that the pointer can hit a hairline.
  const double t = std::max(thickness, 10.0);
  if (horizontal) return QRectF(gap.center - t * 0.5, gap.crossMid() - length * 0.5, t, length);
  return QRectF(gap.crossMid() - length * 0.5, gap.center - t * 0.5, length, t);
}

QRectF zoneRect(const Gap& gap, bool horizontal) {
  if (horizontal) return QRectF(gap.center - 7, gap.crossMin, 14, gap.crossSpan);
  return QRectF(gap.crossMin, gap.center - 7, gap.crossSpan, 14);
}

std::vector<Gap> onScreen(const std::vector<Gap>& gaps, bool horizontal,
                          const std::vector<QRectF>& screens) {
  std::vector<Gap> shown;
  for (const Gap& g : gaps) {
    // Along the Dock, the gap's edit zone: screens side by side (or one above the other, for a
    // side Dock) cover every height across, so only the one that holds the gap may count.
    const double alongMin = g.center - 7, alongMax = g.center + 7;
    const double crossMax = g.crossMin + g.crossSpan;
    const bool on = std::any_of(screens.begin(), screens.end(), [&](const QRectF& s) {
      const double sAlongMin = horizontal ? minX(s) : minY(s);
      const double sAlongMax = horizontal ? maxX(s) : maxY(s);
      const double sCrossMin = horizontal ? minY(s) : minX(s);
      const double sCrossMax = horizontal ? maxY(s) : maxX(s);
      return alongMin < sAlongMax && alongMax > sAlongMin && g.crossMin < sCrossMax &&
             crossMax > sCrossMin;
    });
    if (on) shown.push_back(g);
  }
  return shown;
}

bool isHorizontal(const std::vector<DockItem>& items) {
  // Every dock of a desktop stands at the same edge: the first two items of one dock tell.
  if (items.size() < 2 || items[0].dock != items[1].dock) return true;
  return std::fabs(midY(items[0].frame) - midY(items[1].frame)) < 1;
}

std::optional<double> iconSize(const std::vector<DockItem>& items) {
  for (const DockItem& item : items) {
    if (item.isSeparator() || item.isSpacer()) continue;
    return std::min(width(item.frame), height(item.frame));
  }
  return std::nullopt;
}

QRectF unionOfFrames(const std::vector<DockItem>& items) {
  // QRectF::united skips empty rectangles; a zero-sized frame still marks a place in the Dock.
  if (items.empty()) return QRectF();
  double x0 = minX(items[0].frame), y0 = minY(items[0].frame);
  double x1 = maxX(items[0].frame), y1 = maxY(items[0].frame);
  for (const DockItem& item : items) {
    x0 = std::min(x0, minX(item.frame));
    y0 = std::min(y0, minY(item.frame));
    x1 = std::max(x1, maxX(item.frame));
    y1 = std::max(y1, maxY(item.frame));
  }
  return QRectF(x0, y0, x1 - x0, y1 - y0);
}

QRectF dockRect(const std::vector<DockItem>& items, int dock) {
  std::vector<DockItem> of;
  std::copy_if(items.begin(), items.end(), std::back_inserter(of),
               [dock](const DockItem& item) { return item.dock == dock; });
  return unionOfFrames(of);
}

}  // namespace kestrelle::Geometry
