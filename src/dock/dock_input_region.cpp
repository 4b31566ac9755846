// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "dock/dock_input_region.h"

namespace kestrelle {
namespace {

constexpr int kStrip = 2;

}  // namespace

bool isHiddenStrip(QSize window, const std::vector<QRect>& input) {
  QRect box;
  for (const QRect& r : input) box |= r;
  if (box.isEmpty() || window.isEmpty()) return false;
  const QRect whole(QPoint(0, 0), window);
  if (!whole.contains(box)) return false;
  // A horizontal strip against the top or bottom edge, or a vertical one against the left or
  // right; the window itself must be thicker, or a thin window would always count as hidden.
  const bool acrossBottomOrTop = box.height() <= kStrip && window.height() > kStrip &&
                                 (box.top() == 0 || box.bottom() == whole.bottom());
  const bool acrossLeftOrRight = box.width() <= kStrip && window.width() > kStrip &&
                                 (box.left() == 0 || box.right() == whole.right());
  return acrossBottomOrTop || acrossLeftOrRight;
}

}  // namespace kestrelle
