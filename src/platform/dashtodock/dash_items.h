// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QRect>
#include <QRectF>
#include <QStringList>
#include <optional>
#include <vector>

#include "dock/dock_item.h"
#include "platform/dashtodock/atspi_dock_client.h"

namespace kestrelle::DashToDock {

// Where Dash-to-Dock draws an icon inside its button differs between its versions: at the bottom
// with 48 px icons a button is 64×92 with its icon at +8,+22 on GNOME 43 (centred), but 60×84
// with it at +6,+16 on GNOME 48 (two pixels nearer the screen's middle than the button's centre),
// and the Show Applications toggle is taller than the app buttons there. So the icon is measured
// in the shell's tree: the smallest square drawn inside the button (the icon's own nested
// actors; the running dots and the larger padded box around the icon are not it), too small a
// square being a dot rather than an icon. Absent when the button holds none.
std::optional<QRect> iconAmong(const QRect& button,
                               const std::vector<std::optional<QRect>>& inside);

// The padding taken where no icon was measured and no icon size is known.
inline constexpr int kFallbackIconPadding = 8;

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

// The icon's square inside a button in points: what is taken for an item's frame,
// as every other Dock reports its icons. The measured icon where there is one; otherwise a
// square of the dock's icon size (points, Dash-to-Dock's dash-max-icon-size) centred in the
// button, no larger than its short side; with no size known, the short side less the padding.
QRectF iconFrame(const QRectF& button, const std::optional<QRectF>& icon = std::nullopt,
                 int iconSize = 0);

// The items of one read as Kestrelle draws on them: each button's title, keyed by its desktop
// file where its key is a path (by its title for a "title:" key), its icon's square in points,
// and the dock that shows it. `keys` holds one key per button.
std::vector<DockItem> dockItems(const std::vector<Atspi::DockClient::Button>& buttons,
                                const QStringList& keys,
                                const std::vector<ScreenScale>& screens = {}, int iconSize = 0);

}  // namespace kestrelle::DashToDock
