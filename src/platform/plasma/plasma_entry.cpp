// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/plasma/plasma_entry.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusServiceWatcher>

#include "platform/plasma/plasma_host.h"

namespace kestrelle::Plasma {

// The help's texts are kept as their source strings: the registry is made before any catalogue
// is loaded, and the help translates them as it prints.
DockHostEntry entry() {
  return {.name = QStringLiteral("plasma"),
          .description = QStringLiteral(QT_TRANSLATE_NOOP(
              "Help",
              "KDE Plasma's panel with its Icons-only Task Manager, read over the "
              "accessibility bus")),
          .files = {},
          .usage = QStringLiteral(QT_TRANSLATE_NOOP(
              "Help",
              "    hold Alt over the panel to add, move or remove lines, and hold Alt and "
              "right-click a line\n"
              "    to style it; the item is in the system tray. It reads the task manager over "
              "the\n"
              "    accessibility bus, which plasmashell joins when it runs with\n"
              "    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 set.\n")),
          .present =
              [] {
                return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
                       Host::present(QDBusConnection::sessionBus());
              },
          .watch = [](std::function<void()> maybe) -> std::unique_ptr<QObject> {
            auto watch = std::make_unique<QObject>();
            if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return watch;
            auto* shell = new QDBusServiceWatcher(
                QStringLiteral("org.kde.plasmashell"), QDBusConnection::sessionBus(),
                QDBusServiceWatcher::WatchForOwnerChange, watch.get());
            QObject::connect(shell, &QDBusServiceWatcher::serviceOwnerChanged, watch.get(),
                             [maybe] { maybe(); });
            return watch;
          },
          .make = []() -> std::unique_ptr<DockHost> {
            return std::make_unique<Host>(QDBusConnection::sessionBus());
          }};
}

}  // namespace kestrelle::Plasma
