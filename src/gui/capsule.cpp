// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "gui/capsule.h"

#include <QPainter>
#include <algorithm>

namespace kestrelle::Capsule {

QRectF rect(QPointF mid, double thickness, double length, bool upright, double devicePixelRatio) {
  const double t = thickness;
  const double l = length;
  return upright ? QRectF(crispStart(mid.x(), t, devicePixelRatio), mid.y() - l * 0.5, t, l)
                 : QRectF(mid.x() - l * 0.5, crispStart(mid.y(), t, devicePixelRatio), l, t);
}

QPainterPath path(const QRectF& rect) {
  // Half the shorter side makes each end a full semicircle whichever way the line runs.
  const double radius = std::min(rect.width(), rect.height()) * 0.5;
  QPainterPath p;
  p.addRoundedRect(rect, radius, radius);
  return p;
}

void paint(QPainter& painter, const QRectF& rect, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawPath(path(rect));
  painter.restore();
}

}  // namespace kestrelle::Capsule
