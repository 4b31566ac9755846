// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include "platform/dock_host_registry.h"

namespace kestrelle::Plasma {

// KDE Plasma's line in the registry: how it is named, told to run and made. Built with the
// registry, as every host's entry is.
DockHostEntry entry();

}  // namespace kestrelle::Plasma
