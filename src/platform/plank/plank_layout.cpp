// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/plank/plank_layout.h"

#include <algorithm>
#include <cstdlib>

namespace kestrelle::Plank {
namespace {

bool horizontal(Edge edge) {
  return edge == Edge::Top || edge == Edge::Bottom;
}

}  // namespace

QRectF iconFrame(QPoint hover, Edge edge, const Look& look) {
  const int size = std::clamp(look.iconSize, kMinIconSize, kMaxIconSize);
  // Plank keeps the room a zoomed icon needs between the icon and its tooltip point, whether or
  // not the pointer is over the dock.
  const int zoom = std::min(look.zoomPercent, kMaxZoomPercent);
  const double zoomRoom = zoom > 100 ? size * (zoom - 100) / 100.0 : 0.0;
  const double inner = size / 8.0 + zoomRoom;
  // Plank centres an icon of odd size on the pixel to the right of (below) the hover point.
  const double half = size / 2;
  QRectF frame;
  switch (edge) {
    case Edge::Bottom:
      frame = QRectF(hover.x() - half, hover.y() + inner, size, size);
      break;
    case Edge::Top:
      frame = QRectF(hover.x() - half, hover.y() - inner - size, size, size);
      break;
    case Edge::Left:
      frame = QRectF(hover.x() - inner - size, hover.y() - half, size, size);
      break;
    case Edge::Right:
      frame = QRectF(hover.x() + inner, hover.y() - half, size, size);
      break;
  }
  return frame;
}

std::vector<PlacedItem> layout(const std::vector<LayoutInput>& items, const Look& look) {
  std::vector<const LayoutInput*> kept;
  for (const LayoutInput& item : items) {
    if (std::abs(item.hover.x()) <= kMaxCoordinate && std::abs(item.hover.y()) <= kMaxCoordinate)
      kept.push_back(&item);
  }
  if (kept.empty()) return {};
  const bool alongX = horizontal(kept.front()->edge);
  std::stable_sort(kept.begin(), kept.end(), [alongX](const LayoutInput* a, const LayoutInput* b) {
    return alongX ? a->hover.x() < b->hover.x() : a->hover.y() < b->hover.y();
  });
  std::vector<PlacedItem> placed;
  placed.reserve(kept.size());
  for (const LayoutInput* item : kept)
    placed.push_back({item->uri, iconFrame(item->hover, item->edge, look)});
  return placed;
}

}  // namespace kestrelle::Plank
