// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <vector>

#include "dock/desktop_app_keys.h"

namespace kestrelle::DashToDock {

// Every desktop entry in the applications folders of the XDG data dirs (XDG_DATA_HOME first),
// in search-path order, with the name the desktop shows for it in the user's language. Bounded:
// a few thousand files, none larger than a desktop entry can reasonably be.
std::vector<DesktopAppKeys::Entry> desktopEntries();

}  // namespace kestrelle::DashToDock
