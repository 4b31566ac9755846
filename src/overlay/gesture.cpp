// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "overlay/gesture.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kestrelle::Gesture {

Drag begin(const Gap& gap, bool hasLine, QPointF pointer) {
  Drag d;
  if (hasLine) d.fromKey = gap.leftKey;
  d.addKey = gap.leftKey;
  d.start = pointer;
  d.dock = gap.dock;
  return d;
}

Follow follow(const Drag& drag, QPointF pointer, const QRectF& dockRect, bool horizontal,
              const QRectF& window) {
  Follow f;
  const QPointF delta = pointer - drag.start;
  f.moved = drag.moved || std::hypot(delta.x(), delta.y()) > moveThreshold;

  // The window slides along the Dock only, and never past its ends.
  const QRectF r = dockRect.normalized();
  if (horizontal) {
    const double x = std::min(std::max(pointer.x(), r.left()), r.right());
    f.windowOrigin = QPointF(x - window.width() * 0.5, window.y());
  } else {
    const double y = std::min(std::max(pointer.y(), r.top()), r.bottom());
    f.windowOrigin = QPointF(window.x(), y - window.height() * 0.5);
  }

  const double off = horizontal ? std::max(r.top() - pointer.y(), pointer.y() - r.bottom())
                                : std::max(r.left() - pointer.x(), pointer.x() - r.right());
  f.removing = off > removeDistance;
  f.alpha = f.removing ? removingAlpha : 1.0;
  return f;
}

std::optional<std::size_t> nearestGap(const std::vector<Gap>& gaps, double pos) {
  std::optional<std::size_t> best;
  double bestDistance = 0;
  for (std::size_t i = 0; i < gaps.size(); ++i) {
    const double d = std::fabs(gaps[i].center - pos);
    // Strictly smaller only: the earlier of two equally near gaps wins.
    if (!best || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

Commit commit(const Drag& drag, QPointF pointer, const std::vector<Gap>& gaps, bool horizontal,
              const QSet<QString>& lines) {
  Commit c;
  c.lines = lines;
  if (!drag.fromKey) {
    // A press on an empty zone adds its line wherever the release lands.
    if (drag.moved) return c;
    c.kind = Commit::Kind::Add;
    c.to = drag.addKey;
    c.lines.insert(drag.addKey);
    return c;
  }

  const QString& from = *drag.fromKey;
  if (drag.removing) {
    c.kind = Commit::Kind::Remove;
    c.from = from;
    c.lines.remove(from);
    return c;
  }
  // A click without movement never removes or moves a line.
  if (!drag.moved) return c;

  std::vector<Gap> ownDock;
  std::copy_if(gaps.begin(), gaps.end(), std::back_inserter(ownDock),
               [&](const Gap& g) { return g.dock == drag.dock; });
  const double pos = horizontal ? pointer.x() : pointer.y();
  const std::optional<std::size_t> target = nearestGap(ownDock, pos);
  if (!target) return c;
  const QString& to = ownDock[*target].leftKey;
  // Its own gap, or a gap that already holds a line: the line goes back where it was.
  if (to == from || lines.contains(to)) return c;

  c.kind = Commit::Kind::Move;
  c.from = from;
  c.to = to;
  c.lines.remove(from);
  c.lines.insert(to);
  return c;
}

}  // namespace kestrelle::Gesture
