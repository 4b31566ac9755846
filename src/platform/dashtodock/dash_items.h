#pragma once

#include <QRect>
#include <QRectF>
#include <QStringList>
#include <vector>

#include "platform/dashtodock/atspi_dock_client.h"
#include "platform/presented_dock.h"

namespace kestrelle::DashToDock {

// Dash-to-Dock draws each icon centred in its button, with this much room on either side across
// the button's short side: at the bottom with 48 px icons a button is 64×92 with its icon at
// +8,+22; on the left with 32 px icons it is 76×48 with its icon at +22,+8.
inline constexpr int kIconPadding = 8;

// The icon's square inside a button's screen extents: what the Dock reader takes for an item's
// frame, as every other Dock reports its icons.
QRectF iconFrame(const QRect& button);

// The items the Dock reader is shown for one read: each button's title, its key's desktop file
// as a file URL where the key is a path (none for a "title:" key, which the reader then makes
// again from the title), and its icon's square. `keys` holds one key per button.
std::vector<PresentedDock::Item> presentedItems(
    const std::vector<Atspi::DockClient::Button>& buttons, const QStringList& keys);

}  // namespace kestrelle::DashToDock
