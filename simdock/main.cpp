// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// kestrelle-dock: the simulated Dock of the simulated Mac.
//
//   kestrelle-dock                              supervisor: keeps the Dock running
//   kestrelle-dock --list                       prints the running Dock's items
//   kestrelle-dock --privacy grant|revoke ID    changes the accessibility privacy record
//   kestrelle-dock --privacy list               prints the trusted bundle identifiers
//   kestrelle-dock --privacy-settings           the privacy settings window

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <clocale>
#include <cstdio>

#include "dock/dock_reader.h"
#include "dock_app.h"
#include "platform/socket_ax_client.h"
#include "platform/trust.h"
#include "platform/windowing/display_check.h"
#include "privacy_window.h"
#include "settings/prefs_store.h"
#include "signal_pipe.h"
#include "supervisor.h"

using namespace kestrelle;
using namespace kestrelle::simdock;

namespace {

// Reads the command line, picks a single mode and runs it. Parsing comes before any application
// object, because the modes need different ones: the privacy window a QApplication, the
// supervisor, the listing and the record commands a QCoreApplication. Without an option the
// program becomes the supervisor, which is given this executable's own path and the flag below to
// start the Dock as a second process. The exit status is 2 for a command line that makes no sense
// and 1 when a display or a running Dock is missing.
const char kDockProcessFlag[] = "--dock-process";

constexpr char kHelp[] =
    "kestrelle-dock: a simulated Dock for Kestrelle, with its accessibility interface on a local\n"
    "socket, a supervisor that starts it again when it quits, and the privacy record that says\n"
    "which apps may use accessibility.\n"
    "\n"
    "usage: kestrelle-dock                            run the Dock (kept alive)\n"
    "       kestrelle-dock --list                     list the running Dock's items: key, "
    "subrole,\n"
    "                                                 x, y, width, height (tab-separated)\n"
    "       kestrelle-dock --privacy grant|revoke ID  allow or deny accessibility to a bundle id\n"
    "       kestrelle-dock --privacy list             list the allowed bundle identifiers\n"
    "       kestrelle-dock --privacy-settings         open the privacy settings window\n"
    "       kestrelle-dock --help | --version\n"
    "\n"
    "files:\n"
    "  $XDG_CONFIG_HOME/kestrelle/Preferences/com.apple.dock.plist     the Dock's apps, folders,\n"
    "                              tilesize and orientation (a default Dock on the first run)\n"
    "  $XDG_CONFIG_HOME/kestrelle/Preferences/org.kestrelle.sim.privacy.plist   the privacy "
    "record\n"
    "  $KESTRELLE_SIM_ROOT          the simulated Mac's app bundles (default\n"
    "                              $XDG_DATA_HOME/Kestrelle/sim-root)\n"
    "  $XDG_RUNTIME_DIR/kestrelle-dock.socket, kestrelle-dock.pid   the running Dock\n"
    "\n"
    "environment: XDG_CONFIG_HOME (~/.config), XDG_DATA_HOME (~/.local/share), XDG_RUNTIME_DIR\n"
    "(else a private /tmp/kestrelle-<uid>), KESTRELLE_SIM_ROOT, DISPLAY.\n";

// Returns the exit status, so callers can write "return usage()". The text goes to stderr here,
// while --help prints the same text to stdout as a normal result.
int usage() {
  std::fputs(kHelp, stderr);
  return 2;
}

// Plain decimal text, never an exponent: the shortest digits that read back as the same number.
QString decimal(double value) {
  // Negative zero compares equal to 0 as well, so both zeros print as the same text.
  if (value == 0) return QStringLiteral("0");
  return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

int runList() {
  SocketAxClient client(QStringLiteral("com.apple.dock"), 1000);
  const std::optional<std::vector<DockItem>> items = DockReader::items(client);
  // An absent result is an error with status 1, while an empty list prints nothing and returns 0.
  if (!items) {
    std::fputs("kestrelle-dock: no Dock is running\n", stderr);
    return 1;
  }
  for (const DockItem& item : *items) {
    const QStringList fields{item.key,
                             item.subrole,
                             decimal(item.frame.x()),
                             decimal(item.frame.y()),
                             decimal(item.frame.width()),
                             decimal(item.frame.height())};
    // The text is passed as an argument, not as the format, so a percent sign in a key prints as
    // it is. The temporary byte array lives until printf returns.
    std::printf("%s\n", fields.join('\t').toUtf8().constData());
  }
  return 0;
}

int runPrivacy(const QStringList& args) {
  // Tested first, because "list" stands alone while the commands below need exactly two words.
  if (args.size() == 1 && args[0] == QLatin1String("list")) {
    const std::optional<QStringList> ids =
        Preferences::domain(QString::fromLatin1(kPrivacyDomain))
            .stringArrayForKey(QString::fromLatin1(kPrivacyAccessibilityKey));
    // A record that does not exist yet reads as an empty list: nothing is printed and the status
    // is still 0.
    for (const QString& id : ids.value_or(QStringList())) std::printf("%s\n", qPrintable(id));
    return 0;
  }
  // Also catches a bare --privacy, "grant" without an identifier and an identifier given as an
  // empty string.
  if (args.size() != 2 || args[1].isEmpty()) return usage();
  if (args[0] == QLatin1String("grant")) {
    Trust::setTrusted(args[1], true);
  } else if (args[0] == QLatin1String("revoke")) {
    Trust::setTrusted(args[1], false);
  } else {
    return usage();
  }
  return 0;
}

int runSupervisor(int argc, char** argv) {
  // Has to exist before applicationFilePath() is called, which depends on it.
  QCoreApplication app(argc, argv);
  Supervisor supervisor(QCoreApplication::applicationFilePath(),
                        {QString::fromLatin1(kDockProcessFlag)});
  SignalPipe termination;
  // A termination request goes to the supervisor's stop() and not straight to quit(), unlike in
  // the privacy window. It is connected before start(), so the handler is in place once there is a
  // Dock to look after.
  QObject::connect(&termination, &SignalPipe::terminationRequested, &supervisor, &Supervisor::stop);
  supervisor.start();
  return app.exec();
}

int runPrivacySettings(int argc, char** argv) {
  // Has to happen before the QApplication is built, since Qt picks its platform theme while
  // constructing it.
  if (qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen")))
    qunsetenv("QT_QPA_PLATFORMTHEME");
  QApplication app(argc, argv);
  // On Unix, Qt's application constructor takes the locale from the environment, so setting it
  // back to "C" only works afterwards. It keeps the decimal point a point in C number functions.
  std::setlocale(LC_NUMERIC, "C");
  PrivacyWindow window;
  SignalPipe termination;
  QObject::connect(&termination, &SignalPipe::terminationRequested, &app, &QCoreApplication::quit);
  window.show();
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  QStringList args;
  // The program name stays in the list, because parse() skips the first element.
  for (int i = 0; i < argc; ++i) args.append(QString::fromLocal8Bit(argv[i]));
  // Parsed before any application object exists: the tools need no display.
  QCommandLineParser parser;
  const QCommandLineOption help({"h", "help"}, "this text");
  const QCommandLineOption version("version", "the version");
  const QCommandLineOption list("list", "the running Dock's items");
  const QCommandLineOption privacy("privacy", "change the privacy record");
  const QCommandLineOption privacySettings("privacy-settings", "the privacy window");
  // Option names are given to the parser without dashes, so mid(2) turns "--dock-process" into
  // "dock-process". The supervisor passes the same constant, which keeps the two in agreement.
  const QCommandLineOption dockProcess(QString::fromLatin1(kDockProcessFlag).mid(2),
                                       "the Dock itself, started by its supervisor");
  parser.addOptions({help, version, list, privacy, privacySettings, dockProcess});
  // Uses parse() and not process(), which would need an application object and would end the
  // program by itself on an error.
  if (!parser.parse(args)) return usage();

  // Exactly one mode; only --privacy takes words after it.
  const QStringList rest = parser.positionalArguments();
  // "--list --help" counts 2 and is refused. "--privacy grant ID" counts 1, with "grant" and "ID"
  // left as positional words because the option takes no value. A stray word without --privacy is
  // refused too.
  int modes = 0;
  for (const QCommandLineOption* o :
       {&help, &version, &list, &privacy, &privacySettings, &dockProcess})
    modes += parser.isSet(*o) ? 1 : 0;
  if (modes > 1 || (!rest.isEmpty() && !parser.isSet(privacy))) return usage();

  if (parser.isSet(help)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (parser.isSet(version)) {
    std::puts("kestrelle-dock " KESTRELLE_VERSION);
    return 0;
  }
  // The Dock and the privacy window draw; without a display the supervisor would only start a
  // Dock that dies, again and again.
  if (modes == 0 || parser.isSet(privacySettings)) {
    if (const std::optional<QString> problem = windowing::displayProblem()) {
      std::fprintf(stderr, "kestrelle-dock: %s\n", qUtf8Printable(*problem));
      return 1;
    }
  }
  // Called only by the two modes that run the Dock, and before either goes on; the other modes
  // leave the sim root as it is.
  if (modes == 0 || parser.isSet(dockProcess)) Paths::adoptOldSimRoot();
  if (modes == 0) return runSupervisor(argc, argv);
  // This is where the supervisor's child arrives. The display check above does not cover it, as
  // the supervisor has already passed that check.
  if (parser.isSet(dockProcess)) return runDockProcess(argc, argv);
  if (parser.isSet(privacySettings)) return runPrivacySettings(argc, argv);

  QCoreApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  if (parser.isSet(list)) return runList();
  // Only --privacy is left here, since the other modes have returned by now.
  return runPrivacy(rest);
}
