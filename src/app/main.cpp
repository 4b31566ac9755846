// kestrelle: the menu-bar agent that draws separator lines over the Dock. It never starts the
// Dock; it follows whichever Dock runs.
#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QScreen>
#include <clocale>
#include <cstdio>
#include <optional>
#include <string>

#include "app/app_controller.h"
#include "dock/dock_prefs.h"
#include "platform/dock_host.h"
#include "platform/dock_process.h"
#include "platform/plank/plank_dock_host.h"
#include "platform/plank/plank_launcher_store.h"
#include "platform/single_instance.h"
#include "platform/windowing/window_system.h"
#include "settings/settings_migration.h"

namespace {

constexpr char kHelp[] =
    "kestrelle: draws thin coloured separator lines in the gaps between the icons of the Dock.\n"
    "A menu-bar agent: its item opens the settings panel; hold Alt (Option) over the Dock to add,\n"
    "move or remove lines, and right-click a line to style it.\n"
    "\n"
    "usage: kestrelle              run (a second launch opens the running one's panel)\n"
    "       kestrelle --dock NAME  run on this Dock: auto (the default: the simulated Dock when\n"
    "                              it runs, else Plank when it is on the session bus), simulated\n"
    "                              or plank\n"
    "       kestrelle --help       this text\n"
    "       kestrelle --version    the version\n"
    "\n"
    "files:\n"
    "  $XDG_CONFIG_HOME/kestrelle/Preferences/org.kestrelle.Kestrelle.plist   Kestrelle's "
    "settings\n"
    "                              (lineAfter, lineStyles, lineColor, lineThickness, lineHeight)\n"
    "  $XDG_CONFIG_HOME/kestrelle/Preferences/com.apple.dock.plist   the Dock's list, rewritten\n"
    "                              for spacers and sorting\n"
    "  $XDG_DATA_HOME/Kestrelle/persistent-apps-before-spacers.plist   a one-time backup\n"
    "  $XDG_DATA_HOME/Kestrelle/plank-launchers-before-sort.plist   a one-time backup of\n"
    "                              Plank's dock-items and launcher files, before its first sort\n"
    "  $XDG_CONFIG_HOME/autostart/kestrelle.desktop   open at login\n"
    "\n"
    "environment: XDG_CONFIG_HOME (~/.config), XDG_DATA_HOME (~/.local/share), XDG_RUNTIME_DIR\n"
    "(else a private /tmp/kestrelle-<uid>), KESTRELLE_SIM_ROOT (the simulated Mac's app\n"
    "bundles), KESTRELLE_FORCE_EDIT=1 (edit mode without Alt), DISPLAY.\n"
    "It needs accessibility access: kestrelle-dock --privacy grant org.kestrelle.Kestrelle\n";

// Answers --help and --version and takes the Dock to run on; anything else on the command line
// is a mistake. Parsed before any application object exists: a second launch must not connect to
// the display to be told so.
std::optional<int> commandLine(int argc, char** argv, kestrelle::DockChoice& dock) {
  if (argc < 2) return std::nullopt;
  QStringList args;
  for (int i = 0; i < argc; ++i) args.append(QString::fromLocal8Bit(argv[i]));
  QCommandLineParser parser;
  const QCommandLineOption help({"h", "help"}, "this text");
  const QCommandLineOption version("version", "the version");
  const QCommandLineOption dockOption("dock", "the Dock to run on", "NAME");
  parser.addOptions({help, version, dockOption});
  const bool parsed = parser.parse(args);
  const std::optional<kestrelle::DockChoice> choice =
      parsed && parser.isSet(dockOption) ? kestrelle::dockChoiceFrom(parser.value(dockOption))
                                         : std::optional(kestrelle::DockChoice::Automatic);
  if (!parsed || !parser.positionalArguments().isEmpty() || !choice) {
    const QString error = !parsed   ? parser.errorText()
                          : !choice ? "no such Dock: " + parser.value(dockOption)
                                    : "unexpected argument " + parser.positionalArguments().first();
    std::fprintf(stderr, "kestrelle: %s\n\n%s", qPrintable(error), kHelp);
    return 2;
  }
  if (parser.isSet(help)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (parser.isSet(version)) {
    std::puts("kestrelle " KESTRELLE_VERSION);
    return 0;
  }
  dock = *choice;
  return std::nullopt;
}

// The Dock chosen, or the one that runs: the simulated Dock when its process runs, else Plank
// when it owns its name on the session bus, else the simulated Dock, whose start is then awaited.
std::unique_ptr<kestrelle::DockHost> hostFor(kestrelle::DockChoice choice) {
  using namespace kestrelle;
  auto plank = [] {
    return std::make_unique<Plank::Host>(QDBusConnection::sessionBus(), [] {
      const QScreen* primary = QGuiApplication::primaryScreen();
      return primary ? primary->geometry().topLeft() : QPoint();
    });
  };
  switch (choice) {
    case DockChoice::Simulated:
      return makeSimulatedDockHost();
    case DockChoice::Plank:
      return plank();
    case DockChoice::Automatic:
      break;
  }
  // Only a session bus that is there: asking for one without an address can start a bus daemon.
  const bool sessionBus = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
  if (!DockProcess::runningPid() && sessionBus &&
      Plank::Host::running(QDBusConnection::sessionBus()))
    return plank();
  return makeSimulatedDockHost();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kestrelle;
  DockChoice choice = DockChoice::Automatic;
  if (const std::optional<int> code = commandLine(argc, argv, choice)) return *code;

  // One instance per session: a later launch asks the running one to open its panel and leaves,
  // so two processes never both draw lines.
  SingleInstance instance;
  if (instance.role() == SingleInstance::Role::failed) {
    // No rendezvous to be had: two of us might draw at once, but a user left without the app is
    // worse. Say why and run.
    std::fprintf(stderr, "kestrelle: running without the single-instance check: %s\n",
                 qUtf8Printable(instance.error()));
  }
  if (instance.role() == SingleInstance::Role::secondary) {
    QString why;
    if (!SingleInstance::notifyPrimary(3000, &why)) {
      std::fprintf(stderr, "kestrelle: another instance is running, but %s\n", qUtf8Printable(why));
      return 1;
    }
    return 0;
  }

  // Before anything reads a setting, so every later read sees the copied values. The process is
  // still in the C locale here.
  SettingsMigration::run();

  QApplication app(argc, argv);
  // Property-list reals use the C decimal point; Qt has just switched to the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  // An agent: no main window, no taskbar entry, and closing a dialog never ends it.
  app.setQuitOnLastWindowClosed(false);
  app.setApplicationName(QStringLiteral("Kestrelle"));

  DockPrefs::setRestarter([] { DockProcess::restart(); });
  const std::unique_ptr<DockHost> dock = hostFor(choice);
  const DockHost::Window window = dock->window();
  // Plank keeps its order in its own settings and launcher files: the sort rewrites those.
  std::unique_ptr<LauncherSort::Store> launchers;
  if (dock->name() == QLatin1String("plank"))
    launchers = std::make_unique<Plank::LauncherStore>(QDBusConnection::sessionBus());
  AppController controller(
      {.accessibility = &dock->accessibility(),
       .isTrusted = [&dock] { return dock->isTrusted(); },
       .dockWindow = {window.title, window.windowClass},
       .rearrangeable = dock->rearrangeable(),
       .dockAnnouncesChanges = dock->announcesChanges(),
       .launchers = launchers.get(),
       .dockMoved = [&dock] { dock->windowMoved(); },
       // Without a compositor no Dock draws its icons grown.
       .zoomsUnderPointer =
           [&dock] { return dock->zoomsUnderPointer() && windowing::compositorRunning(); }});
  QObject::connect(dock.get(), &DockHost::changed, &controller, &AppController::refresh);
  instance.listen();
  QObject::connect(&instance, &SingleInstance::reopenRequested, &controller,
                   [&controller] { controller.applicationShouldHandleReopen(); });
  controller.applicationDidFinishLaunching();
  return app.exec();
}
