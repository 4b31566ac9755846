// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

#include "overlay/geometry.h"

// A press-drag-release gesture on an edit zone, and the rules that decide what it commits. Pure:
// the controller feeds in pointer positions and the Dock's gaps, and applies the result.
namespace kestrelle {

struct Drag {
  std::optional<QString> fromKey;  // the gap's key when the zone had a line (a line drag)
  QString addKey;                  // the gap's key, always set
  QPointF start;                   // pointer at mouse-down, the desktop's space
  bool moved = false;              // set once the pointer went more than 3 points from start
  bool removing = false;           // the pointer is more than 30 points off the Dock
  int dock = 0;                    // the gap's dock, where there is one per monitor
  bool operator==(const Drag&) const = default;
};

namespace Gesture {

inline constexpr double moveThreshold = 3.0;    // points from the start before a drag moves
inline constexpr double removeDistance = 30.0;  // points off the Dock before a release removes
inline constexpr double removingAlpha = 0.25;

Drag begin(const Gap& gap, bool hasLine, QPointF pointer);

// One drag event of a line drag: where the line window goes and how it looks.
struct Follow {
  bool moved = false;
  bool removing = false;
  QPointF windowOrigin;  // the line window's new top-left corner
  double alpha = 1.0;
  bool operator==(const Follow&) const = default;
};
// `window` is the line window's current frame and `dockRect` the Dock's. Positions, frames and
// gaps here are all in the desktop's space.
Follow follow(const Drag& drag, QPointF pointer, const QRectF& dockRect, bool horizontal,
              const QRectF& window);

// The gap whose centre is nearest `pos` along the Dock's axis; the first
// of equally near gaps wins. Absent when there are no gaps.
std::optional<std::size_t> nearestGap(const std::vector<Gap>& gaps, double pos);

struct Commit {
  enum class Kind { None, Add, Move, Remove };
  Kind kind = Kind::None;
  QSet<QString> lines;  // the line set after the gesture
  QString from;         // Move and Remove: the line's key before
  QString to;           // Move: its key after; Add: the new line's key
  bool operator==(const Commit&) const = default;
};
// What a release at `pointer` commits. `lines` is the stored line set at the release. A line moves
// only within the dock it was taken from: a gap of another monitor's dock may lie nearer along
// the axis without being anywhere near the pointer.
Commit commit(const Drag& drag, QPointF pointer, const std::vector<Gap>& gaps, bool horizontal,
              const QSet<QString>& lines);

}  // namespace Gesture
}  // namespace kestrelle
