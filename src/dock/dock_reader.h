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
// The item list is the application's first child of the list role. A host that shows a dock on
// each monitor presents one list per dock: with `Lists::All` every list is read, list after list,
// each item marked with its list's place among them (every child's role is then asked).
enum class Lists { First, All };
std::optional<std::vector<DockItem>> items(ax::Client& client, Lists lists = Lists::First);

}  // namespace kestrelle::DockReader
