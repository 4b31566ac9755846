// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "overlay/zone_press.h"

namespace kestrelle::ZonePress {
namespace {

// Half-open, as pixels are: two zones that touch never both hold the point on their border.
bool holds(const QRectF& frame, QPointF pos) {
  return pos.x() >= frame.left() && pos.x() < frame.left() + frame.width() &&
         pos.y() >= frame.top() && pos.y() < frame.top() + frame.height();
}

}  // namespace

std::optional<std::size_t> zoneAt(QPointF pos, const std::vector<Zone>& zones) {
  for (std::size_t i = 0; i < zones.size(); ++i) {
    if (holds(zones[i].frame, pos)) return i;
  }
  return std::nullopt;
}

Decision decide(int button, QPointF pos, const std::vector<Zone>& zones) {
  const std::optional<std::size_t> i = zoneAt(pos, zones);
  if (!i) return {};
  if (button == 1) return {Action::Gesture, i};
  // Button 3 on a zone without a line falls through to Swallow, as button 2 does.
  if (button == 3 && zones[*i].hasLine) return {Action::Menu, i};
  return {Action::Swallow, i};
}

QPointF fromDevicePixels(QPointF pixels, double devicePixelRatio) {
  // The negated test also catches NaN, along with zero and negative ratios. At a ratio of 2, (300,
  // 100) becomes (150, 50).
  if (!(devicePixelRatio > 0)) return pixels;
  return pixels / devicePixelRatio;
}

}  // namespace kestrelle::ZonePress
