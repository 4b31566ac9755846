// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "dock/dock_item.h"
#include "platform/cinnamon/cinnamon_reply.h"
#include "platform/dashtodock/dash_items.h"

namespace kestrelle::Cinnamon {

// The desktop file of an app id, absent where none is found.
using DesktopFiles = std::function<std::optional<QString>(const QString& appId)>;

// The buttons of every list as the controller draws on them, a dock per list: the shown ones in
// the order they stand along the panel (a button being dragged stands where it is drawn, not
// where the applet's list keeps it), each keyed by its desktop file where one is found and by its
// app id otherwise. Along the panel a frame is the button's, so that the gap between two buttons
// (two pixels on Cinnamon 5.6) is the gap the line stands in, its middle the line's; across it
// the frame is the icon's, so that the line stands on the icon's middle, as long as the icon is
// tall. Stage pixels become the desktop's points on the screen that holds each button.
std::vector<DockItem> dockItems(const std::vector<WindowList>& lists,
                                const DesktopFiles& desktopFile,
                                const std::vector<DashToDock::ScreenScale>& screens = {});

}  // namespace kestrelle::Cinnamon
