// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/plank/plank_entry.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusServiceWatcher>

#include "platform/plank/plank_dock_host.h"

namespace kestrelle::Plank {

// The help's texts are kept as their source strings: the registry is made before any catalogue
// is loaded, and the help translates them as it prints.
DockHostEntry entry() {
  return {.name = QStringLiteral("plank"),
          .description =
              QStringLiteral(QT_TRANSLATE_NOOP("Help", "Plank, when it is on the session bus")),
          .files = QStringLiteral(QT_TRANSLATE_NOOP(
              "Help",
              "  $XDG_DATA_HOME/Kestrelle/plank-launchers-before-sort.plist   a one-time backup "
              "of\n"
              "                              Plank's dock-items and launcher files, before its "
              "first sort\n"
              "  dconf /net/launchpad/plank/docks/dock1/dock-items   Plank's order, rewritten "
              "when sorting\n")),
          .usage = QStringLiteral(QT_TRANSLATE_NOOP(
              "Help",
              "    hold Alt over the dock to add, move or remove lines, and right-click "
              "a line to style it;\n"
              "    the item is in the tray (or at the top right of the screen); no "
              "access to give.\n")),
          // Only a session bus that is there: asking for one without an address can start a bus
          // daemon.
          .present =
              [] {
                return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
                       Host::running(QDBusConnection::sessionBus());
              },
          .watch = [](std::function<void()> maybe) -> std::unique_ptr<QObject> {
            auto watch = std::make_unique<QObject>();
            if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return watch;
            auto* names = new QDBusServiceWatcher(
                QStringLiteral("net.launchpad.plank"), QDBusConnection::sessionBus(),
                QDBusServiceWatcher::WatchForOwnerChange, watch.get());
            QObject::connect(names, &QDBusServiceWatcher::serviceOwnerChanged, watch.get(),
                             [maybe] { maybe(); });
            return watch;
          },
          .make = []() -> std::unique_ptr<DockHost> {
            return std::make_unique<Host>(QDBusConnection::sessionBus());
          }};
}

}  // namespace kestrelle::Plank
