// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QPoint>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

#include "platform/plank/plank_reply.h"

// Where Plank draws each icon, worked out from its hover positions. Plank reports, per item, the
// point its tooltip points at, in root-window pixels: along the dock it is the icon's centre;
// across it lies beyond the icon's inner edge (the edge facing the screen's middle) by an eighth
// of the icon size, plus the room zoom takes when zoom is on (see docs/plank.md for the
// measurements behind this).
namespace kestrelle::Plank {

inline constexpr int kMinIconSize = 24;
inline constexpr int kMaxIconSize = 128;
inline constexpr int kMaxZoomPercent = 200;

struct LayoutInput {
  QString uri;
  QPoint hover;  // root-window pixels
  Edge edge = Edge::Bottom;
};

struct Look {
  int iconSize = 48;    // clamped to Plank's own range
  int zoomPercent = 0;  // 0 or 100 and below: no zoom
};

struct PlacedItem {
  QString uri;
  QRectF frame;  // the desktop's space: root-window pixels, y down
  bool operator==(const PlacedItem&) const = default;
};

// The icon's square for one hover position.
QRectF iconFrame(QPoint hover, Edge edge, const Look& look);

// Every item's icon frame, in dock order (along the dock's axis; Plank's lists hold launchers
// before running apps). Items off any screen are left out.
std::vector<PlacedItem> layout(const std::vector<LayoutInput>& items, const Look& look);

}  // namespace kestrelle::Plank
