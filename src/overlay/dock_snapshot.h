// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QRectF>
#include <vector>

#include "dock/dock_item.h"
#include "overlay/geometry.h"

namespace kestrelle {

// The Dock as the last refresh that read it saw it, in the desktop's space. Orientation,
// rectangle and icon size keep their last values while the Dock cannot be read.
struct DockSnapshot {
  std::vector<DockItem> items;
  std::vector<Gap> gaps;
  bool horizontal = true;
  QRectF rect;
  double iconSize = kDefaultIconSize;
};

}  // namespace kestrelle
