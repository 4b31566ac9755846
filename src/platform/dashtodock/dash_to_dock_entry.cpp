// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/dashtodock/dash_to_dock_entry.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QScreen>

#include "platform/dashtodock/dash_to_dock_host.h"
#include "platform/dashtodock/shell_extensions.h"
#include "platform/dock_hosts_screens.h"
#include "platform/windowing/shell_input_watch.h"

namespace kestrelle::DashToDock {
namespace {

// The shell's input region on X11, which a dock sliding in or out changes.
class ShellInputSlideSignal : public SlideSignal {
 public:
  explicit ShellInputSlideSignal(std::function<void()> slid) : watch_(std::move(slid)) {}
  bool watch(std::optional<QPoint> onDock) override {
    // The top bar stands on the primary monitor.
    std::vector<QPoint> chrome;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
      chrome.push_back({primary->geometry().center().x(), primary->geometry().top() + 1});
    if (onDock) chrome.push_back(*onDock);
    return watch_.watch(chrome);
  }
  bool watching() const override { return watch_.watching(); }

 private:
  windowing::ShellInputWatch watch_;
};

}  // namespace

// The help's texts are kept as their source strings: the registry is made before any catalogue
// is loaded, and the help translates them as it prints.
DockHostEntry entry() {
  return {
      .name = QStringLiteral("dash-to-dock"),
      .description = QStringLiteral(QT_TRANSLATE_NOOP(
          "Help", "GNOME Shell's Dash-to-Dock or Ubuntu's dock, read over the accessibility bus")),
      .files = QStringLiteral(QT_TRANSLATE_NOOP(
          "Help",
          "  $XDG_DATA_HOME/Kestrelle/favorite-apps-before-sort.plist   a one-time backup of "
          "GNOME's\n"
          "                              favourites, before their first sort\n"
          "  dconf /org/gnome/shell/favorite-apps   the dock's order, rewritten when sorting\n"
          "  dconf /org/gnome/desktop/interface/toolkit-accessibility   turned on at your "
          "word\n")),
      .usage = QStringLiteral(QT_TRANSLATE_NOOP(
          "Help",
          "    hold Alt over the dock to add, move or remove lines, and hold Alt and "
          "right-click a line\n"
          "    to style it (the shell keeps a plain right-click); the item is in the "
          "top bar. It reads\n"
          "    the dock over GNOME's accessibility bus, which Kestrelle turns on at "
          "your word.\n")),
      .present =
          [] {
            return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
                   Host::present(QDBusConnection::sessionBus());
          },
      .watch = [](std::function<void()> maybe) -> std::unique_ptr<QObject> {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
          return std::make_unique<QObject>();
        auto watch = std::make_unique<ShellExtensionsWatch>(QDBusConnection::sessionBus(), maybe);
        // The dock is read over the accessibility bus, whose launcher may come after the shell.
        auto* bus =
            new QDBusServiceWatcher(QStringLiteral("org.a11y.Bus"), QDBusConnection::sessionBus(),
                                    QDBusServiceWatcher::WatchForOwnerChange, watch.get());
        QObject::connect(bus, &QDBusServiceWatcher::serviceOwnerChanged, watch.get(),
                         [maybe] { maybe(); });
        return watch;
      },
      .make = []() -> std::unique_ptr<DockHost> {
        // The bus speaks the screens' pixels.
        return std::make_unique<Host>(
            QDBusConnection::sessionBus(),
            [] {
              std::vector<ScreenScale> screens;
              for (const HostScreens::InPixels& s : HostScreens::inPixels())
                screens.push_back({s.pixels, s.ratio});
              return screens;
            },
            [](std::function<void()> slid) {
              return std::make_unique<ShellInputSlideSignal>(std::move(slid));
            });
      }};
}

}  // namespace kestrelle::DashToDock
