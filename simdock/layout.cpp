// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "layout.h"

#include <cmath>

namespace kestrelle::simdock {
namespace {

// Frames are kept to a millionth of a point, so that reported coordinates read as the plain
// decimals they are rather than carry the noise of repeated addition.
double tidy(double v) {
  return std::round(v * 1e6) / 1e6;
}

QRectF tidy(const QRectF& r) {
  // Width and height are rounded on their own, not taken from rounded edges, so items of equal
  // length report equal sizes.
  const double left = tidy(r.left()), top = tidy(r.top());
  return QRectF(left, top, tidy(r.width()), tidy(r.height()));
}

}  // namespace

Layout layOut(const std::vector<double>& lengths, double tileSize, Orientation orientation,
              const QSizeF& screen) {
  Layout layout;
  // Written as a negation so that NaN is refused too. The result then has no frames, null bounds
  // and tile size 0.
  if (lengths.empty() || !(tileSize > 0)) return layout;

  // Everything is counted in tiles, gaps included: lengths 1, 1 and 0.25 make 2.25 + 2 x 0.013 =
  // 2.276, or 109.248 at tile size 48.
  double tiles = Metrics::kGapRatio * double(lengths.size() - 1);
  for (double l : lengths) tiles += l > 0 ? l : 0;
  const bool horizontal = orientation == Orientation::Bottom;
  const double room = horizontal ? screen.width() : screen.height();
  double t = tileSize;
  // Gaps scale with the tile, so a shrunk row fills the room exactly and starts at 0.
  if (room > 0 && tiles * t > room) t = room / tiles;
  layout.tileSize = t;

  const double across = Metrics::kCrossRatio * t;
  const double gap = Metrics::kGapRatio * t;
  double along = (room - tiles * t) / 2;
  for (double l : lengths) {
    // A negative length counts as 0 but still gets a frame, which keeps frames and items in step.
    const double length = (l > 0 ? l : 0) * t;
    QRectF frame;
    switch (orientation) {
      case Orientation::Bottom:
        frame = QRectF(along, screen.height() - across, length, across);
        break;
      case Orientation::Left:
        frame = QRectF(0, along, across, length);
        break;
      case Orientation::Right:
        frame = QRectF(screen.width() - across, along, across, length);
        break;
    }
    frame = tidy(frame);
    layout.frames.push_back(frame);
    layout.bounds = layout.bounds.isNull() ? frame : layout.bounds.united(frame);
    along += length + gap;
  }
  return layout;
}

QRectF iconRect(const QRectF& frame, double tileSize) {
  const double side = Metrics::kIconRatio * tileSize;
  return QRectF(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side);
}

}  // namespace kestrelle::simdock
