// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The program's Dock hosts: one line each, in the order they are detected. A new host
// adds its own files and one line here.
#include "platform/dock_hosts.h"

#include <QCoreApplication>

#include "platform/cinnamon/cinnamon_entry.h"
#include "platform/dashtodock/dash_to_dock_entry.h"
#include "platform/dock_host_registry.h"
#include "platform/dock_hosts_screens.h"
#include "platform/plank/plank_entry.h"
#include "platform/plasma/plasma_entry.h"

namespace kestrelle {
namespace {

// The help's texts are kept as their source strings: the registry is made before any catalogue
// is loaded, and the help translates them as it prints.

DockHostEntry simulated() {
  return {.name = QStringLiteral("simulated"),
          .description = QStringLiteral(QT_TRANSLATE_NOOP(
              "Help", "the simulated Dock (kestrelle-dock), when its process runs")),
          .files = QStringLiteral(QT_TRANSLATE_NOOP(
              "Help",
              "  $XDG_CONFIG_HOME/kestrelle/Preferences/com.apple.dock.plist   the Dock's list, "
              "rewritten\n"
              "                              for spacers and sorting\n"
              "  $XDG_DATA_HOME/Kestrelle/persistent-apps-before-spacers.plist   a one-time "
              "backup\n")),
          .usage = QStringLiteral(QT_TRANSLATE_NOOP(
              "Help",
              "    hold Alt (Option) over the Dock to add, move or remove lines, and "
              "right-click a line\n"
              "    to style it; the item is in the menu bar (the tray, or the top right of "
              "the screen).\n"
              "    It needs accessibility access: kestrelle-dock --privacy grant "
              "org.kestrelle.Kestrelle\n")),
          .present = simulatedDockRunning,
          .watch = watchSimulatedDock,
          .make = [] {
            return makeSimulatedDockHost([] { return QPointF(HostScreens::primaryOrigin()); });
          }};
}

}  // namespace

void registerDockHosts() {
  DockHosts::add(simulated());
  DockHosts::add(Plank::entry());
  DockHosts::add(DashToDock::entry());
  DockHosts::add(Plasma::entry());
  DockHosts::add(Cinnamon::entry());
}

}  // namespace kestrelle
