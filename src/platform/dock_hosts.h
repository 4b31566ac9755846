// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

namespace kestrelle {

// Registers the program's own Dock hosts, in the order they are detected (dock_hosts.cpp).
void registerDockHosts();

}  // namespace kestrelle
