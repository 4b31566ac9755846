// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/plasma/plasma_entry.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusServiceWatcher>

#include "platform/dock_hosts_screens.h"
#include "platform/plasma/plasma_host.h"
#include "platform/windowing/x11_connection.h"

namespace kestrelle::Plasma {
namespace {

// The screen edge a window stands nearest to, on the screen that holds its middle: a panel lies
// along the edge it stands on (a floating one a few pixels off it). Two round trips on Qt's own
// connection, asked only when a plasmashell window of the dock type maps or is looked for.
std::optional<Edge> windowEdge(quint64 window) {
  xcb_connection_t* c = windowing::x11Connection();
  const xcb_screen_t* screen = c ? windowing::firstScreen(c) : nullptr;
  if (!screen) return std::nullopt;
  const auto id = xcb_window_t(window);
  const windowing::XReply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
  const windowing::XReply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, id, screen->root, 0, 0), nullptr));
  if (!geometry || !at) return std::nullopt;
  const QRect frame(at->dst_x, at->dst_y, geometry->width, geometry->height);
  for (const HostScreens::InPixels& s : HostScreens::inPixels()) {
    if (!s.pixels.contains(frame.center())) continue;
    const QPoint middle = s.pixels.center();
    if (frame.width() >= frame.height())
      return frame.center().y() < middle.y() ? Edge::Top : Edge::Bottom;
    return frame.center().x() < middle.x() ? Edge::Left : Edge::Right;
  }
  return std::nullopt;
}

}  // namespace

// The help's texts are kept as their source strings: the registry is made before any catalogue
// is loaded, and the help translates them as it prints.
DockHostEntry entry() {
  return {.name = QStringLiteral("plasma"),
          .description = QStringLiteral(QT_TRANSLATE_NOOP(
              "Help",
              "KDE Plasma's panel with its Icons-only Task Manager, read over the "
              "accessibility bus")),
          .files = QStringLiteral(QT_TRANSLATE_NOOP(
              "Help",
              "  $XDG_DATA_HOME/Kestrelle/plasma-launchers-before-sort.plist   a one-time backup "
              "of the\n"
              "                              task managers' launchers, before their first sort\n"
              "  ~/.config/plasma-org.kde.plasma.desktop-appletsrc   the launchers, rewritten by "
              "plasmashell\n"
              "                              when sorting\n"
              "  ~/.config/plasma-workspace/env/kestrelle-accessibility.sh   written at your word, "
              "to put\n"
              "                              the panel on the accessibility bus\n")),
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
            Host::Options options;
            options.windowEdge = windowEdge;
            return std::make_unique<Host>(QDBusConnection::sessionBus(), std::move(options));
          }};
}

}  // namespace kestrelle::Plasma
