// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/cinnamon/cinnamon_entry.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusServiceWatcher>

#include "platform/cinnamon/cinnamon_host.h"
#include "platform/dock_hosts_screens.h"
#include "platform/windowing/client_list_watch.h"
#include "platform/windowing/shell_input_watch.h"

namespace kestrelle::Cinnamon {
namespace {

// The list of windows, and the input region of the composite overlay window, which muffin gives
// Cinnamon's chrome: a panel hidden under a fullscreen window, or sliding away, takes it with it.
class X11DesktopWatch : public DesktopWatch {
 public:
  explicit X11DesktopWatch(const std::function<void()>& changed)
      : windows_(changed), chrome_(changed) {}
  void panelAt(const std::vector<QPoint>& points) override { chrome_.watch(points); }

 private:
  windowing::ClientListWatch windows_;
  windowing::ShellInputWatch chrome_;
};

}  // namespace

// The help's texts are kept as their source strings: the registry is made before any catalogue
// is loaded, and the help translates them as it prints.
DockHostEntry entry() {
  return {.name = QStringLiteral("cinnamon"),
          .description = QStringLiteral(QT_TRANSLATE_NOOP(
              "Help", "Cinnamon's panel (its grouped window list), read through Cinnamon's Eval")),
          .files = QStringLiteral(QT_TRANSLATE_NOOP(
              "Help",
              "  $XDG_DATA_HOME/Kestrelle/cinnamon-pinned-apps-before-sort.plist   a one-time "
              "backup of the\n"
              "                              panel's pinned apps, before their first sort\n"
              "  ~/.config/cinnamon/spices/grouped-window-list@cinnamon.org/*.json   the pinned "
              "apps,\n"
              "                              rewritten by Cinnamon when sorting\n")),
          .usage = QStringLiteral(QT_TRANSLATE_NOOP(
              "Help",
              "    hold Alt over the panel's apps to add, move or remove lines, and hold Alt "
              "and right-click\n"
              "    a line to style it (the panel keeps a plain right-click); the item is in "
              "the panel. No\n"
              "    access to give: Kestrelle asks Cinnamon where the icons are.\n")),
          // Only a session bus that is there: asking for one without an address can start a bus
          // daemon.
          .present =
              [] {
                return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
                       Host::present(QDBusConnection::sessionBus());
              },
          .watch = [](std::function<void()> maybe) -> std::unique_ptr<QObject> {
            auto watch = std::make_unique<QObject>();
            if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return watch;
            auto* names = new QDBusServiceWatcher(
                QString::fromLatin1(kService), QDBusConnection::sessionBus(),
                QDBusServiceWatcher::WatchForOwnerChange, watch.get());
            QObject::connect(names, &QDBusServiceWatcher::serviceOwnerChanged, watch.get(),
                             [maybe] { maybe(); });
            return watch;
          },
          .make = []() -> std::unique_ptr<DockHost> {
            // The stage speaks the screens' pixels.
            return std::make_unique<Host>(
                QDBusConnection::sessionBus(),
                [] {
                  std::vector<DashToDock::ScreenScale> screens;
                  for (const HostScreens::InPixels& s : HostScreens::inPixels())
                    screens.push_back({s.pixels, s.ratio});
                  return screens;
                },
                [](std::function<void()> changed) -> std::unique_ptr<DesktopWatch> {
                  return std::make_unique<X11DesktopWatch>(changed);
                });
          }};
}

}  // namespace kestrelle::Cinnamon
