// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include "platform/dock_host_registry.h"

namespace kestrelle::Cinnamon {

// Cinnamon's line in the registry: how it is named, told to run and made. Built with the
// registry, since it asks Qt for the screens and the window system for the list of windows.
DockHostEntry entry();

}  // namespace kestrelle::Cinnamon
