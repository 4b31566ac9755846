#pragma once

namespace kestrelle {

// Registers the program's own Dock hosts, in the order they are detected (dock_hosts.cpp).
void registerDockHosts();

}  // namespace kestrelle
