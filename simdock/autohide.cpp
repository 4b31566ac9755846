// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "autohide.h"

#include <algorithm>

namespace kestrelle::simdock::AutoHide {

QPointF offset(double fraction, Orientation orientation, const QRectF& shownBounds) {
  const double f = std::clamp(fraction, 0.0, 1.0);
  switch (orientation) {
    case Orientation::Bottom:
      // Y grows downwards, so a positive shift leaves the screen: half hidden, a Dock 80 high
      // moves 40.
      return QPointF(0, f * shownBounds.height());
    case Orientation::Left:
      return QPointF(-f * shownBounds.width(), 0);
    case Orientation::Right:
      return QPointF(f * shownBounds.width(), 0);
  }
  return {};
}

bool atEdge(QPointF pointer, Orientation orientation, const QSizeF& screen) {
  // Within a point of the edge: a pointer pushed against it stops on its last pixel.
  switch (orientation) {
    case Orientation::Bottom:
      return pointer.y() >= screen.height() - 2;
    case Orientation::Left:
      return pointer.x() <= 1;
    case Orientation::Right:
      return pointer.x() >= screen.width() - 2;
  }
  return false;
}

double ease(double t) {
  const double x = std::clamp(t, 0.0, 1.0);
  // Slope is zero at both ends; a quarter through gives 0.0625 * 2.5 = 0.15625.
  return x * x * (3 - 2 * x);
}

}  // namespace kestrelle::simdock::AutoHide
