// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "panel/style_preview_layout.h"

#include <algorithm>
#include <cmath>

#include "overlay/geometry.h"

namespace kestrelle::StylePreviewLayout {

Layout layout(double dockIconSize, double thickness, double height, bool spaced) {
  const double d =
      dockIconSize > 0 && std::isfinite(dockIconSize) ? dockIconSize : kDefaultIconSize;
  Layout l;
  // So that a preview icon's artwork is as large as a real Dock icon's.
  l.scale = image * imageArt / (dockArt * d);
  const double natural = std::max(0.286 * l.scale * d - (1 - imageArt) * image, 0.0);
  l.rowWidth = iconCount * image;
  for (int i = 0; i < iconCount - 1; ++i) {
    // A spacer tile is half an icon wide.
    const double room = linesAfter[std::size_t(i)] && spaced ? l.scale * d * 0.5 : 0;
    l.gaps[std::size_t(i)] = room + natural;
    l.rowWidth += l.gaps[std::size_t(i)];
  }
  l.lineWidth = l.scale * thickness;
  l.lineHeight =
      std::max(l.scale * (d * Style::dockHeightRatio - 2 * Style::endInset), 0.0) * height;
  l.stripHeight = l.scale * d * Style::dockHeightRatio;
  return l;
}

}  // namespace kestrelle::StylePreviewLayout
