// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <cmath>

class QPainter;

// The one drawing of a line: a capsule with round ends, as the line windows, their masks, the
// edit zones' preview and the panel's preview all draw it, so that a line looks the same wherever
// it is shown.
namespace kestrelle::Capsule {

// Where a line `thickness` across, centred on `mid`, starts, moved by at most half a device pixel
// so that its starting edge falls on a device pixel: a hairline centred on a pixel boundary would
// otherwise light two pixel columns at half strength instead of one at full strength.
inline double crispStart(double mid, double thickness, double devicePixelRatio) {
  const double start = mid - thickness * 0.5;
  if (!(devicePixelRatio > 0) || !std::isfinite(start)) return start;
  return std::round(start * devicePixelRatio) / devicePixelRatio;
}

// A line `thickness` across and `length` long, centred on `mid` (upright when `upright`, as on a
// horizontal Dock), its starting edge moved onto a device pixel so that a hairline lights whole
// pixels.
QRectF rect(QPointF mid, double thickness, double length, bool upright, double devicePixelRatio);

// Its outline: the rectangle with its short sides rounded.
QPainterPath path(const QRectF& rect);

void paint(QPainter& painter, const QRectF& rect, const QColor& color);

}  // namespace kestrelle::Capsule
