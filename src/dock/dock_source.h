// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

#include "dock/dock_item.h"

namespace kestrelle {

// What a Dock shows, as the controller draws on it: the items in the Dock's order, each frame
// already in the desktop's space (root-window coordinates in Qt's logical pixels, as the screens
// have them), each item with the dock that shows it where a desktop shows one dock per monitor.
// Absent where no Dock is found (not running, not readable, or its answer did not fit). A host
// that reads its Dock over a bus reads in the background and says changed(); items() then
// answers from the last read without a round trip, so that the event loop never waits on a Dock.
class DockSource {
 public:
  virtual ~DockSource() = default;
  virtual std::optional<std::vector<DockItem>> items() = 0;
};

namespace DockSources {

// One item as every source keys it, so that a line follows an app from one Dock to another: by
// its URL's standardised path where the URL names a file (a desktop entry, an app bundle), by the
// URL itself for another scheme (a Plank docklet's docklet://clock), by its title where it has no
// URL. Absent where the frame is not a plausible screen rectangle (not a number, or beyond any
// screen): such an item is passed over like one that does not read.
std::optional<DockItem> item(const QString& title, const QString& subrole, const QString& url,
                             const QRectF& frame, int dock = 0);

}  // namespace DockSources

}  // namespace kestrelle
