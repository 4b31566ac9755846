#pragma once

#include <QRect>
#include <QRectF>
#include <algorithm>

namespace kestrelle::DashToDock {

// Dash-to-Dock draws each icon centred in its button, with this much room on either side across
// the button's short side: at the bottom with 48 px icons a button is 64×92 with its icon at
// +8,+22; on the left with 32 px icons it is 76×48 with its icon at +22,+8.
inline constexpr int kIconPadding = 8;

// The icon's square inside a button's screen extents: what the Dock reader takes for an item's
// frame, as every other Dock reports its icons.
inline QRectF iconFrame(const QRect& button) {
  const int side = std::max(1, std::min(button.width(), button.height()) - 2 * kIconPadding);
  return QRectF(button.x() + (button.width() - side) / 2.0,
                button.y() + (button.height() - side) / 2.0, side, side);
}

}  // namespace kestrelle::DashToDock
