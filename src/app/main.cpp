// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// kestrelle: the menu-bar agent that draws separator lines over the Dock. It never starts the
// Dock; it follows whichever Dock runs.
#include <QApplication>
#include <QCommandLineParser>
#include <clocale>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "app/accessible_menus.h"
#include "app/app_controller.h"
#include "app/translations.h"
#include "platform/dock_follower.h"
#include "platform/dock_host.h"
#include "platform/dock_host_registry.h"
#include "platform/dock_hosts.h"
#include "platform/login_item.h"
#include "platform/single_instance.h"
#include "platform/test_stall.h"
#include "platform/windowing/agent_windows.h"
#include "platform/windowing/button_grabber.h"
#include "platform/windowing/display_check.h"
#include "settings/paths.h"
#include "settings/settings_migration.h"

namespace {

// The help, with the Docks as the registry lists them.
QString helpText() {
  using namespace kestrelle;
  QString docks;
  QString usage;
  QString files;
  for (const DockHostEntry& host : DockHosts::all()) {
    const auto said = [](const QString& source) {
      return source.isEmpty() ? source
                              : QCoreApplication::translate("Help", qUtf8Printable(source));
    };
    docks += QStringLiteral("                                %1  %2\n")
                 .arg(host.name.leftJustified(10), said(host.description));
    usage += QStringLiteral("  %1\n%2").arg(host.name, said(host.usage));
    files += said(host.files);
  }
  return QCoreApplication::translate(
             "Help",
             "kestrelle: draws thin coloured separator lines in the gaps between the icons of the "
             "Dock.\n"
             "Its item (in the tray, the top bar or the menu bar) opens the settings panel; hold "
             "Alt over\n"
             "the Dock to add, move or remove lines; each Dock's own ways are below.\n"
             "\n"
             "usage: kestrelle              run (a second launch opens the running one's panel)\n"
             "       kestrelle --dock NAME  run on this Dock: auto (the default: the first of "
             "these that runs,\n"
             "                              chosen again as docks start and quit) or one of "
             "these,\n"
             "                              kept by Open at Login:\n") +
         docks +
         QCoreApplication::translate(
             "Help",
             "       kestrelle --edit       edit mode on in the running one, or off when it is on "
             "(where Alt\n"
             "                              is not heard, as on a Wayland session: bind it to a "
             "shortcut);\n"
             "                              it ends by itself 30 seconds after the last change\n"
             "       kestrelle --help       this text\n"
             "       kestrelle --version    the version\n"
             "\n"
             "on each Dock:\n") +
         usage +
         QCoreApplication::translate(
             "Help",
             "\n"
             "files:\n"
             "  $XDG_CONFIG_HOME/kestrelle/Preferences/org.kestrelle.Kestrelle.plist   "
             "Kestrelle's settings\n"
             "                              (lineAfter, lineStyles, lineColor, lineThickness, "
             "lineHeight)\n") +
         files +
         QCoreApplication::translate(
             "Help",
             "  $XDG_CONFIG_HOME/autostart/org.kestrelle.Kestrelle.desktop   open at login\n"
             "\n"
             "environment: XDG_CONFIG_HOME (~/.config), XDG_DATA_HOME (~/.local/share), "
             "XDG_RUNTIME_DIR\n"
             "(else a private /tmp/kestrelle-<uid>), KESTRELLE_SIM_ROOT (the simulated Mac's app\n"
             "bundles), KESTRELLE_FORCE_EDIT=1 (edit mode without Alt), DISPLAY.\n");
}

// Answers --help and --version and takes the Dock to run on (none: detect it at launch) and
// whether edit mode is asked for; anything else on the command line is a mistake. Parsed before
// any application object exists: a second launch must not connect to the display to be told so.
std::optional<int> commandLine(int argc, char** argv, const kestrelle::DockHostEntry*& dock,
                               bool& edit) {
  using namespace kestrelle;
  if (argc < 2) return std::nullopt;
  // The help and the errors speak the user's language: a core application holds the
  // catalogues, only while they are printed and without a display. A launch that runs makes
  // none, as its own application comes later.
  int coreArgc = 1;
  std::optional<QCoreApplication> core;
  const auto speak = [&] {
    core.emplace(coreArgc, argv);
    Translations::install(*core);
  };
  QStringList args;
  for (int i = 0; i < argc; ++i) args.append(QString::fromLocal8Bit(argv[i]));
  QCommandLineParser parser;
  const QCommandLineOption help({"h", "help"}, "this text");
  const QCommandLineOption version("version", "the version");
  const QCommandLineOption dockOption("dock", "the Dock to run on", "NAME");
  const QCommandLineOption editOption("edit", "edit mode on, or off");
  parser.addOptions({help, version, dockOption, editOption});
  const bool parsed = parser.parse(args);
  const QString name = parsed && parser.isSet(dockOption) ? parser.value(dockOption) : "auto";
  const DockHostEntry* chosen = DockHosts::find(name);
  const bool known = chosen || name == QLatin1String("auto");
  if (!parsed || !parser.positionalArguments().isEmpty() || !known) {
    speak();
    const QString error = !parsed ? parser.errorText()
                          : !known
                              ? QCoreApplication::translate("Help", "no such Dock: %1").arg(name)
                              : QCoreApplication::translate("Help", "unexpected argument %1")
                                    .arg(parser.positionalArguments().first());
    std::fprintf(stderr, "kestrelle: %s\n\n%s", qPrintable(error), qPrintable(helpText()));
    return 2;
  }
  if (parser.isSet(help)) {
    speak();
    std::fputs(qPrintable(helpText()), stdout);
    return 0;
  }
  if (parser.isSet(version)) {
    std::puts("kestrelle " KESTRELLE_VERSION);
    return 0;
  }
  dock = chosen;
  edit = parser.isSet(editOption);
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kestrelle;
  // Started again by itself to hold the edit zones' buttons (ZoneButtonGrab): no application, no
  // command line of a user's.
  if (argc == 2 && std::string_view(argv[1]) == windowing::ButtonGrabber::argument)
    return windowing::ButtonGrabber::run();
  registerDockHosts();
  const DockHostEntry* choice = nullptr;
  bool edit = false;
  if (const std::optional<int> code = commandLine(argc, argv, choice, edit)) return *code;

  // One instance per session: a later launch asks the running one to open its panel (or, with
  // --edit, to switch edit mode) and leaves, so two processes never both draw lines.
  SingleInstance instance;
  if (instance.role() == SingleInstance::Role::failed) {
    // No rendezvous to be had: two of us might draw at once, but a user left without the app is
    // worse. Say why and run.
    std::fprintf(stderr, "kestrelle: running without the single-instance check: %s\n",
                 qUtf8Printable(instance.error()));
  }
  if (instance.role() == SingleInstance::Role::secondary) {
    QString why;
    const auto request = edit ? SingleInstance::Request::edit : SingleInstance::Request::reopen;
    if (!SingleInstance::notifyPrimary(3000, &why, request)) {
      std::fprintf(stderr, "kestrelle: another instance is running, but %s\n", qUtf8Printable(why));
      return 1;
    }
    return 0;
  }

  // Before anything reads a setting, so every later read sees the copied values. The process is
  // still in the C locale here.
  SettingsMigration::run();
  LoginItem::adoptOldEntry();
  Paths::adoptOldSimRoot();

  // Lines stand at root coordinates above another program's dock, which only X11 lets a client
  // choose: on a Wayland session that is XWayland, whatever platform Qt would pick there.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  if (windowing::displayProblem()) {
    // Said in the user's language: the catalogues in a core application, which needs no display.
    int coreArgc = 1;
    QCoreApplication core(coreArgc, argv);
    Translations::install(core);
    std::fprintf(stderr, "kestrelle: %s\n",
                 qUtf8Printable(windowing::displayProblem().value_or(QString())));
    return 1;
  }
  // Before the application object: the accessibility bridge may ask for its tree as it starts.
  AccessibleMenus::install();
  QApplication app(argc, argv);
  // Property-list reals use the C decimal point; Qt has just switched to the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  Translations::install(app);
  AccessibleMenus::install();
  // An agent: no main window, no taskbar entry, and closing a dialog never ends it.
  app.setQuitOnLastWindowClosed(false);
  const windowing::AgentWindows agentWindows;
  app.setApplicationName(QStringLiteral("Kestrelle"));
  TestStall::installIfAsked();
  // Its windows belong to the installed desktop entry (name and icon in the desktop's switcher).
  QGuiApplication::setDesktopFileName(QStringLiteral("org.kestrelle.Kestrelle"));

  // The Dock asked for, kept whatever runs; otherwise the first of the registry's that runs,
  // chosen again as Docks come and go.
  const std::unique_ptr<DockHost> asked = choice ? choice->make() : nullptr;
  const std::unique_ptr<DockFollower> follower =
      choice ? nullptr : std::make_unique<DockFollower>(DockHosts::all());
  AppController controller(asked ? *asked : follower->host());
  if (follower) {
    QObject::connect(follower.get(), &DockFollower::hostChanged, &controller,
                     &AppController::setHost);
    // A sort restarts the Dock: it is not taken for gone meanwhile.
    follower->rearranging = [&controller] { return controller.batchUpdating(); };
  } else {
    // Opening at login keeps the Dock that was asked for.
    controller.shell().loginArguments = {QStringLiteral("--dock"), choice->name};
  }
  instance.listen();
  QObject::connect(&instance, &SingleInstance::reopenRequested, &controller,
                   [&controller] { controller.applicationShouldHandleReopen(); });
  QObject::connect(&instance, &SingleInstance::editRequested, &controller,
                   [&controller] { controller.toggleHeldEdit(); });
  controller.applicationDidFinishLaunching();
  // The first launch asked for edit mode: a shortcut pressed while none ran.
  if (edit) controller.toggleHeldEdit();
  return app.exec();
}
