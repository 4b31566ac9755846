// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QStringList>
#include <optional>
#include <vector>

#include "dock/accessibility.h"
#include "dock/dock_item.h"

namespace kestrelle::DockReader {

// The attributes of one item, requested together in this order.
const QStringList& attributeNames();

// The running Dock's items in Dock order. Absent when the Dock process or its item list cannot
// be found; an item whose attributes do not read, or whose frame is not a plausible screen
// rectangle, is left out. 2 + r + n requests per call.
// The item list is the application's first child of the list role.
std::optional<std::vector<DockItem>> items(ax::Client& client);

}  // namespace kestrelle::DockReader
