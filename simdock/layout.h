// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QRectF>
#include <QSizeF>
#include <vector>

// Where the simulated Dock puts its items, in accessibility space (origin at the top-left of the
// primary screen, y down). Pure arithmetic, so the Dock's geometry can be checked without a
// display.
namespace kestrelle::simdock {

enum class Orientation { Bottom, Left, Right };

namespace Metrics {
inline constexpr double kCrossRatio = 1.227;  // frame depth across the Dock, per tile size
inline constexpr double kGapRatio = 0.013;    // space between neighbouring frames
inline constexpr double kIconRatio = 0.727;   // artwork size within a frame
inline constexpr double kMinTileSize = 16;
inline constexpr double kMaxTileSize = 128;
inline constexpr double kDefaultTileSize = 48;
}  // namespace Metrics

struct Layout {
  std::vector<QRectF> frames;  // one per item, in Dock order
  QRectF bounds;               // union of the frames; null when there are none
  double tileSize = 0;         // the tile size actually used (smaller when the Dock had to shrink)
};

// Lays out items whose lengths along the Dock are given in tiles (1 for an app, 0.5 for a small
// spacer, 0.25 for the separator). Frames are `length x tileSize` along the Dock and
// kCrossRatio x tileSize across it, kGapRatio x tileSize apart, centred along the screen edge
// named by the orientation and touching it. Like the real Dock, a row that would not fit on the
// screen is shrunk until it does.
Layout layOut(const std::vector<double>& lengths, double tileSize, Orientation orientation,
              const QSizeF& screen);

// The square the artwork of an item is drawn in: kIconRatio x tileSize, centred in its frame.
QRectF iconRect(const QRectF& frame, double tileSize);

}  // namespace kestrelle::simdock
