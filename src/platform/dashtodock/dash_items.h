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

// A screen as the X server has it, in pixels, and its device pixel ratio: Qt places windows in
// points, `ratio` pixels each (2 on GNOME's X11 session at scaling-factor 2, where the shell
// draws everything twice as large and Xft.dpi is 192), and keeps each screen's top-left where
// the server has it.
struct ScreenScale {
  QRect pixels;
  double ratio = 1;
};

// Extents in the screen's pixels, as the bus speaks them, in the desktop's points: scaled about
// the top-left of the screen that holds their centre (unchanged on no screen).
QRectF toPoints(const QRect& pixels, const std::vector<ScreenScale>& screens);

// The icon's square inside a button's extents in points: what the Dock reader takes for an
// item's frame, as every other Dock reports its icons. The padding above is in points.
QRectF iconFrame(const QRectF& button);

// The items the Dock reader is shown for one read: each button's title, its key's desktop file
// as a file URL where the key is a path (none for a "title:" key, which the reader then makes
// again from the title), and its icon's square in points. `keys` holds one key per button.
std::vector<PresentedDock::Item> presentedItems(
    const std::vector<Atspi::DockClient::Button>& buttons, const QStringList& keys,
    const std::vector<ScreenScale>& screens = {});

}  // namespace kestrelle::DashToDock
