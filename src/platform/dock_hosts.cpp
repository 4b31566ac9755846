// The program's Dock hosts: one line each, in the order they are detected. A new host
// adds its own files and one line here.
#include "platform/dock_hosts.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QScreen>

#include "platform/dashtodock/dash_to_dock_host.h"
#include "platform/dashtodock/shell_extensions.h"
#include "platform/dock_host_registry.h"
#include "platform/plank/plank_dock_host.h"
#include "platform/windowing/shell_input_watch.h"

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
          .make = makeSimulatedDockHost};
}

DockHostEntry plank() {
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
                       Plank::Host::running(QDBusConnection::sessionBus());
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
            return std::make_unique<Plank::Host>(QDBusConnection::sessionBus(), [] {
              const QScreen* primary = QGuiApplication::primaryScreen();
              return primary ? primary->geometry().topLeft() : QPoint();
            });
          }};
}

// The shell's input region on X11, which a dock sliding in or out changes.
class ShellInputSlideSignal : public DashToDock::SlideSignal {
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

DockHostEntry dashToDock() {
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
                   DashToDock::Host::present(QDBusConnection::sessionBus());
          },
      .watch = [](std::function<void()> maybe) -> std::unique_ptr<QObject> {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
          return std::make_unique<QObject>();
        auto watch = std::make_unique<DashToDock::ShellExtensionsWatch>(
            QDBusConnection::sessionBus(), maybe);
        // The dock is read over the accessibility bus, whose launcher may come after the shell.
        auto* bus =
            new QDBusServiceWatcher(QStringLiteral("org.a11y.Bus"), QDBusConnection::sessionBus(),
                                    QDBusServiceWatcher::WatchForOwnerChange, watch.get());
        QObject::connect(bus, &QDBusServiceWatcher::serviceOwnerChanged, watch.get(),
                         [maybe] { maybe(); });
        return watch;
      },
      .make = []() -> std::unique_ptr<DockHost> {
        // The bus speaks the screens' pixels. Qt keeps a screen's top-left as the server has
        // it and measures the rest in points.
        return std::make_unique<DashToDock::Host>(
            QDBusConnection::sessionBus(),
            [] {
              std::vector<DashToDock::ScreenScale> screens;
              for (const QScreen* s : QGuiApplication::screens()) {
                const double ratio = s->devicePixelRatio();
                screens.push_back({QRect(s->geometry().topLeft(),
                                         (QSizeF(s->geometry().size()) * ratio).toSize()),
                                   ratio});
              }
              return screens;
            },
            [](std::function<void()> slid) {
              return std::make_unique<ShellInputSlideSignal>(std::move(slid));
            });
      }};
}

}  // namespace

void registerDockHosts() {
  DockHosts::add(simulated());
  DockHosts::add(plank());
  DockHosts::add(dashToDock());
}

}  // namespace kestrelle
