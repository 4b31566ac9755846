// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "gnome_rig.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointF>
#include <QRectF>
#include <QStandardPaths>
#include <QVariantMap>

#include <sys/prctl.h>
#include <unistd.h>
#include <cmath>
#include <csignal>
#include <cstdio>

#include "settings/paths.h"

namespace {

// Runs a GNOME Shell with Dash-to-Dock in a private environment and works it through child
// processes: gsettings for settings, Python scripts for reading the dock and sending input, and
// the Desktop for X windows and for Kestrelle. The constructor builds env_, which run(), the shell
// and the settings daemon get, and the bus addresses in it lead them to the same private session.
// The order is to construct, check ok(), change settings, call startShell() and then read buttons
// or start Kestrelle. On Wayland the X display is known only once the shell runs, so startShell()
// finds it and adds it to env_ and to the Desktop. Script output comes back as tab-separated lines
// that become Button values, which both startShell() and the geometry checks use.
const char kDock[] = "org.gnome.shell.extensions.dash-to-dock";
const char kShell[] = "org.gnome.shell";
// The system's Python holds pyatspi, whatever python3 comes first on the path.
const char kPython[] = "/usr/bin/python3";
// A system-wide install is looked for, since the session runs with a home of its own and would not
// see a copy in the user's.
const char kExtension[] = "/usr/share/gnome-shell/extensions/dash-to-dock@micxgx.gmail.com";

QString buttonsScript() {
  return QStringLiteral(KESTRELLE_SCRIPTS_DIR) + "/lib/dock_buttons.py";
}

QString shellScript() {
  return QStringLiteral(KESTRELLE_SCRIPTS_DIR) + "/lib/gnome_shell.py";
}

// A session of its own, so that a signal to the test's process group (a terminal's Ctrl-C) is
// not also the shell's or a bus's, and an end with the test however the test ends.
void detach() {
  ::setsid();
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

// Returns the address the bus prints, or an empty string when it does not start or prints nothing;
// ok() later tests for that emptiness.
QString startBus(QProcess& bus, const QProcessEnvironment& env) {
  bus.setProcessEnvironment(env);
  bus.setChildProcessModifier(detach);
  bus.setStandardErrorFile(QProcess::nullDevice());
  // With --nofork the bus stays a direct child, so end() and the parent-death signal reach the
  // daemon itself.
  bus.start("dbus-daemon", {"--session", "--print-address", "--nofork"});
  if (!bus.waitForStarted(5000)) return {};
  // The address can arrive in pieces, so this waits for a whole line; the loop also ends when the
  // bus exits or stays silent for five seconds.
  while (!bus.canReadLine() && bus.waitForReadyRead(5000)) {
  }
  return QString::fromUtf8(bus.readLine()).trimmed();
}

// Asks with SIGTERM and turns to SIGKILL after five seconds. A process that never started or has
// already ended is left alone, so this may be called on any of the rig's processes.
void end(QProcess& p) {
  if (p.state() == QProcess::NotRunning) return;
  p.terminate();
  if (!p.waitForFinished(5000)) {
    p.kill();
    p.waitForFinished(2000);
  }
}

}  // namespace

// Gathers all the lacking programs instead of stopping at the first, so that a skipped test can
// name them together. `missing` may be null and is set to an empty string when nothing lacks.
bool GnomeDesktop::available(QString* missing, Session session) {
  QStringList lacking;
  if (QStandardPaths::findExecutable("gnome-shell").isEmpty()) lacking << "gnome-shell";
  if (session == Session::Wayland && QStandardPaths::findExecutable("Xwayland").isEmpty())
    lacking << "xwayland";
  if (!QFile::exists(QString::fromLatin1(kExtension))) lacking << "Dash-to-Dock";
  if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) lacking << "dbus-daemon";
  if (QStandardPaths::findExecutable("gsettings").isEmpty()) lacking << "gsettings";
  // The import is tried only when the rest is there, so pyatspi is not named while something else
  // is lacking.
  if (lacking.isEmpty()) {
    QProcess p;
    p.start(kPython, {"-c", "import pyatspi"});
    // The exit code means something only after a normal exit, so a failed start, a timeout and a
    // crash are ruled out first.
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
      lacking << "python3-pyatspi";
  }
  if (missing) *missing = lacking.join(", ");
  return lacking.isEmpty();
}

// The list is a function's static, built at the first call, so the reference stays valid as the
// constructor's default argument.
const QList<GnomeDesktop::App>& GnomeDesktop::defaultApps() {
  static const QList<App> apps = {
      {"mail", "Mail"}, {"web", "Web"}, {"files", "Files"}, {"term", "Term"}, {"notes", "Notes"}};
  return apps;
}

// An early return leaves a bus address empty, which is how ok() learns of the failure. `screen`
// and `monitors` shape the X11 display; the Wayland shell takes its monitors from setMonitor() and
// setMonitorCount().
GnomeDesktop::GnomeDesktop(const QList<App>& apps, Session session, QSize screen, int monitors)
    : sessionType_(session),
      desktop_(session == Session::Wayland ? Desktop(Desktop::NoServer{})
                                           : Desktop(false, screen, monitors)),
      apps_(apps),
      screen_(screen) {
  // On Wayland the Desktop is built without a server, so its ok() decides nothing here.
  if (!desktop_.ok() && !wayland()) return;
  env_ = desktop_.environment();
  // The Wayland shell makes its own display in the private runtime folder.
  if (wayland()) env_.remove("DISPLAY");
  // Left in place, this would lead clients to the compositor of the session the test was started
  // from.
  env_.remove("WAYLAND_DISPLAY");
  root_ = desktop_.env().root();
  const QString& root = root_;
  QDir().mkpath(root + "/home/.cache");
  env_.insert("HOME", root + "/home");
  env_.insert("XDG_CACHE_HOME", root + "/home/.cache");
  // A backend such as "memory" would keep a value inside one gsettings process, and the shell
  // would never see it.
  env_.remove("GSETTINGS_BACKEND");
  // This variable switches off toolkits' accessibility bridge, and the dock is read through
  // accessibility.
  env_.remove("NO_AT_BRIDGE");
  env_.remove("DBUS_SYSTEM_BUS_ADDRESS");
  // The home and cache folders must be set by now: services that a bus activates inherit the bus's
  // own environment, and later changes to env_ do not reach them.
  session_ = startBus(sessionBus_, env_);
  system_ = startBus(systemBus_, env_);
  if (session_.isEmpty() || system_.isEmpty()) return;
  env_.insert("DBUS_SESSION_BUS_ADDRESS", session_);
  env_.insert("DBUS_SYSTEM_BUS_ADDRESS", system_);
  // Kestrelle, started by the Desktop, finds the shell and the accessibility bus there.
  qputenv("DBUS_SESSION_BUS_ADDRESS", session_.toUtf8());
  // The shell's notice that locking the screen needs GNOME's display manager, marked as given:
  // it would cover the middle of the top of the screen.
  desktop_.env().writeRawFile(
      qEnvironmentVariable("XDG_DATA_HOME") + "/gnome-shell/lock-warning-shown", {});
  // pinned_ is filled before resetSettings() writes it as the favourites. Apps added later through
  // addApp() stay out of it, so a reset returns to this first list.
  for (const App& app : apps_) {
    writeApp(app, "Utility;");
    pinned_ << app.id + ".desktop";
  }
  // Clearing the address makes ok() false, so a rig whose settings could not be written counts as
  // not started.
  if (!resetSettings()) session_.clear();
}

// Clients go before the buses they are connected to, so Kestrelle, the settings daemon and the
// shell can still end in order.
GnomeDesktop::~GnomeDesktop() {
  stopKestrelle();
  end(xsettings_);
  stopShell();
  // The services the session bus started (dconf, the accessibility bus) end with it.
  end(systemBus_);
  end(sessionBus_);
  // The variable belongs to the whole test process, and a later test must not look for a bus that
  // has ended.
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// The path is also a line's key: startKestrelle() stores it and centredOnBoundaries() looks for a
// window titled with it, so both must build it here.
QString GnomeDesktop::desktopFile(const QString& id) const {
  return qEnvironmentVariable("XDG_DATA_HOME") + "/applications/" + id + ".desktop";
}

QStringList GnomeDesktop::appIds() const {
  QStringList ids;
  for (const App& app : apps_) ids << app.id;
  return ids;
}

// An id that is not in apps_ gives an empty name.
QString GnomeDesktop::nameOf(const QString& id) const {
  for (const App& app : apps_) {
    if (app.id == id) return app.name;
  }
  return {};
}

void GnomeDesktop::writeApp(const App& app, const QString& categories) {
  QDir().mkpath(qEnvironmentVariable("XDG_DATA_HOME") + "/applications");
  const QString icon = desktop_.env().root() + '/' + app.id + ".png";
  // A new QImage holds uninitialised pixels, so the fill must come before the save.
  QImage square(128, 128, QImage::Format_RGB32);
  square.fill(QColor(255, 0, 0));
  square.save(icon);
  // The entry's command only touches the mark file, so launching "mail" creates launched-mail in
  // the root folder and opens no window.
  desktop_.env().writeRawFile(
      desktopFile(app.id),
      ("[Desktop Entry]\nType=Application\nName=" + app.name + "\nExec=touch " +
       launchMark(app.id) + "\nIcon=" + icon + "\nCategories=" + categories + "\n")
          .toUtf8());
}

QString GnomeDesktop::launchMark(const QString& id) const {
  return root_ + "/launched-" + id;
}

// The mark stays until forgetLaunches() removes it, so a second launch cannot be told from the
// first without that call.
bool GnomeDesktop::launched(const QString& id) const {
  return QFile::exists(launchMark(id));
}

void GnomeDesktop::forgetLaunches() const {
  for (const App& app : apps_) QFile::remove(launchMark(app.id));
}

void GnomeDesktop::addApp(const App& app, const QString& categories) {
  writeApp(app, categories);
  apps_.append(app);
}

// The chain stops at the first setting that fails and leaves the later ones unwritten. Values are
// in GVariant text, so a string carries quotes of its own ('BOTTOM') while true and 48 have none.
bool GnomeDesktop::resetSettings() {
  // No hot corner: a pointer driven through the top-left corner would open the overview.
  return set("org.gnome.desktop.interface", "toolkit-accessibility", "true") &&
         set("org.gnome.desktop.interface", "enable-hot-corners", "false") &&
         set(kShell, "enabled-extensions", "['dash-to-dock@micxgx.gmail.com']") &&
         set(kShell, "welcome-dialog-last-shown-version", "'999'") && setFavorites(pinned_) &&
         setDock("dock-fixed", "true") && setDock("intellihide", "false") &&
         setDock("autohide", "false") && setDock("show-running", "true") &&
         setDock("multi-monitor", "false") && setDock("disable-overview-on-startup", "true") &&
         setDock("dock-position", "'BOTTOM'") && setDock("dash-max-icon-size", "48");
}

bool GnomeDesktop::set(const QString& schema, const QString& key, const QString& value) const {
  // Starts as a failure, so success needs an exit code of 0 actually reported.
  int code = -1;
  run("gsettings", {"set", schema, key, value}, &code);
  return code == 0;
}

// Gives the text as gsettings prints it, with the quotes around strings. The exit code is dropped,
// so an error shows only in the text.
QString GnomeDesktop::get(const QString& schema, const QString& key) const {
  return run("gsettings", {"get", schema, key}).trimmed();
}

bool GnomeDesktop::setDock(const QString& key, const QString& value) const {
  return set(kDock, key, value);
}

// Builds a GVariant list: mail.desktop and web.desktop become ['mail.desktop', 'web.desktop']. The
// ids are not escaped, so they must hold no single quote.
bool GnomeDesktop::setFavorites(const QStringList& desktopIds) const {
  QStringList quoted;
  for (const QString& id : desktopIds) quoted << '\'' + id + '\'';
  return set(kShell, "favorite-apps", '[' + quoted.join(", ") + ']');
}

// Takes the printed list apart by dropping brackets and quotes and splitting at commas, which
// relies on ids that contain none of these.
QStringList GnomeDesktop::favorites() const {
  QString list = get(kShell, "favorite-apps");
  list.remove('[').remove(']').remove('\'');
  QStringList ids;
  for (const QString& id : list.split(',', Qt::SkipEmptyParts)) ids << id.trimmed();
  return ids;
}

// Ends a shell that is still running first, so it also serves as a restart; the clock starts after
// that and leaves the stop out of lastStartMs().
bool GnomeDesktop::startShell(std::chrono::milliseconds timeout) {
  stopShell();
  QElapsedTimer clock;
  clock.start();
  shell_ = std::make_unique<QProcess>();
  // A copy, so the session type and the mode's folder reach the shell but not later commands.
  QProcessEnvironment env = env_;
  env.insert("XDG_SESSION_TYPE", wayland() ? "wayland" : "x11");
  // Setting XDG_DATA_DIRS replaces its built-in default, so the system folders are written out
  // after the mode's; without them the shell would lose its own data.
  if (!modeDataDir_.isEmpty())
    env.insert("XDG_DATA_DIRS",
               modeDataDir_ + ':' + env.value("XDG_DATA_DIRS", "/usr/local/share:/usr/share"));
  shell_->setProcessEnvironment(env);
  shell_->setChildProcessModifier(detach);
  shell_->setStandardOutputFile(QProcess::nullDevice());
  // Appending keeps the output of earlier starts, so a restart does not wipe the trace of a crash.
  shell_->setStandardErrorFile(desktop_.env().root() + "/gnome-shell.log", QIODevice::Append);
  if (wayland()) {
    QStringList args{"--wayland", "--headless"};
    // Two monitors of 1440x900 become the option and its size given twice.
    for (int i = 0; i < monitors_; ++i)
      args << "--virtual-monitor"
           << QStringLiteral("%1x%2").arg(monitor_.width()).arg(monitor_.height());
    shell_->start("gnome-shell", args);
  } else {
    // --replace lets the shell take over from a window manager already on the display.
    QStringList args{"--x11", "--replace"};
    if (!mode_.isEmpty()) args << "--mode=" + mode_;
    shell_->start("gnome-shell", args);
  }
  if (!shell_->waitForStarted(5000)) return false;
  // A started process has no dock yet, so the accessibility bus is polled until the buttons are
  // there.
  const bool up = Desktop::waitFor(
      [&] {
        // The cheap test comes first, and on Wayland findXWayland() also records the display as a
        // side effect. More buttons than favourites are accepted, since the dock can show other
        // items too.
        return shellRunning() && (!wayland() || findXWayland()) &&
               buttons().size() >= std::size_t(favorites().size());
      },
      timeout);
  // Recorded after a timeout too; a shell that could not be started leaves the previous value.
  lastStartMs_ = clock.elapsed();
  return up;
}

void GnomeDesktop::setMode(const QString& mode, const QString& dataDir) {
  mode_ = mode;
  modeDataDir_ = dataDir;
}

// Searches the shell's child processes for XWayland, then points env_ and the Desktop at its
// display. False means "not yet", and startShell() asks again.
bool GnomeDesktop::findXWayland() {
  if (!shellRunning()) return false;
  // The shell starts it as "Xwayland :N -rootless ... -auth FILE ...", from one of its threads.
  const QString proc = QStringLiteral("/proc/%1/task").arg(shell_->processId());
  // A thread's children file lists just the processes which that thread started, so all the
  // threads are looked through.
  for (const QString& task : QDir(proc).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile children(proc + '/' + task + "/children");
    if (!children.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& child : children.readAll().split(' ')) {
      QFile cmdline("/proc/" + child.trimmed() + "/cmdline");
      if (child.trimmed().isEmpty() || !cmdline.open(QIODevice::ReadOnly)) continue;
      // The kernel separates the arguments with NUL bytes. Matching the end of the first one
      // accepts a full path as well as the bare name.
      const QList<QByteArray> args = cmdline.readAll().split('\0');
      if (args.isEmpty() || !args[0].endsWith("Xwayland")) continue;
      int display = -1;
      QString auth;
      // From ":1" the colon is cut off and display becomes 1; the file name is the argument after
      // -auth.
      for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i].startsWith(':')) display = args[i].mid(1).toInt();
        if (args[i] == "-auth" && i + 1 < args.size()) auth = QString::fromUtf8(args[i + 1]);
      }
      if (display < 0) return false;
      desktop_.useDisplay(display, auth);
      env_.insert("DISPLAY", QStringLiteral(":%1").arg(display));
      if (!auth.isEmpty()) env_.insert("XAUTHORITY", auth);
      // The process can exist before it takes connections, so xdpyinfo has to succeed on it; run()
      // uses env_, which is why DISPLAY and XAUTHORITY are set first.
      int code = -1;
      run("xdpyinfo", {}, &code);
      return code == 0;
    }
  }
  return false;
}

// Logical scaling needs mutter's experimental feature, which is switched on first. A later
// physical scale leaves that feature on.
bool GnomeDesktop::setScale(int scale, bool logical) {
  if (!wayland()) return false;
  if (logical && !set("org.gnome.mutter", "experimental-features", "['scale-monitor-framebuffer']"))
    return false;
  QStringList args{shellScript(), "scale", QString::number(scale)};
  if (!logical) args << "physical";
  int code = -1;
  // The setting reaches the shell a moment after gsettings returns.
  return Desktop::waitFor(
      [&] {
        // Repeated until the shell accepts the scale, as an attempt made before the feature is
        // noticed can fail.
        run(kPython, args, &code);
        return code == 0;
      },
      std::chrono::seconds(5));
}

QImage GnomeDesktop::screenshot() const {
  if (!wayland()) return desktop_.screenshot();
  const QString path = root_ + "/shell-screen.png";
  // An earlier picture must not pass for this one if the script fails. A failure gives a null
  // image.
  QFile::remove(path);
  int code = -1;
  run(kPython, {shellScript(), "screenshot", path}, &code);
  return code == 0 ? QImage(path) : QImage();
}

// The caller owns the process and must keep it until it finishes: destroying a running QProcess
// kills it, which could cut the input off between press and release.
std::unique_ptr<QProcess> GnomeDesktop::startClick(QPoint at, bool withAlt) const {
  auto p = std::make_unique<QProcess>();
  p->setProcessEnvironment(env_);
  p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p->start(kPython, {shellScript(), withAlt ? "alt-click" : "click", QString::number(at.x()),
                     QString::number(at.y())});
  p->waitForStarted(5000);
  return p;
}

QString GnomeDesktop::xsettingsDaemon() {
  const QString path = QStringLiteral("/usr/libexec/gsd-xsettings");
  return QFile::exists(path) ? path : QString();
}

// Replaces a daemon started earlier, because a QProcess that is still running cannot be started
// again.
bool GnomeDesktop::startXSettings() {
  if (wayland() || xsettingsDaemon().isEmpty()) return false;
  end(xsettings_);
  xsettings_.setProcessEnvironment(env_);
  xsettings_.setChildProcessModifier(detach);
  xsettings_.setStandardOutputFile(QProcess::nullDevice());
  xsettings_.setStandardErrorFile(QProcess::nullDevice());
  xsettings_.start(xsettingsDaemon(), {});
  if (!xsettings_.waitForStarted(5000)) return false;
  // The daemon writes the resource some time after its start, so the root window is polled for it.
  return Desktop::waitFor(
      [&] {
        return run("xprop", {"-root", "RESOURCE_MANAGER"}).contains("Xft.dpi");
      },
      std::chrono::seconds(10));
}

void GnomeDesktop::stopShell() {
  if (shell_) end(*shell_);
  shell_.reset();
}

bool GnomeDesktop::shellRunning() const {
  if (!shell_ || shell_->state() != QProcess::Running) return false;
  // QProcess hears of the end only through an event loop the test may not have run since: a
  // shell that died at its start would count as running, and never be started again.
  shell_->waitForFinished(0);
  return shell_->state() == QProcess::Running;
}

std::vector<GnomeDesktop::Button> GnomeDesktop::buttons() const {
  return buttonsOf({buttonsScript(), "--icons"});
}

// Fewer than two buttons count as not at rest, which also covers a missing dock. Sizes must match
// exactly, and the first button's centre line is the one the others are held to.
bool GnomeDesktop::dockRests(const std::vector<Button>& now, bool bottom, int iconPixels) const {
  if (now.size() < 2) return false;
  // A virtual monitor has its own size on Wayland, so the bottom edge comes from monitor_ there
  // and from screen_ on X11.
  const int edge = bottom ? (wayland() ? monitor_ : screen_).height() : 0;
  // Dash-to-Dock 100 leaves its app buttons two pixels short of the screen's edge.
  constexpr int kSlack = 4;
  for (const Button& b : now) {
    if (b.icon.width() != iconPixels || b.icon.height() != iconPixels) return false;
    if (bottom ? b.frame.center().y() != now[0].frame.center().y()
               : b.frame.center().x() != now[0].frame.center().x())
      return false;
    const int outer = bottom ? b.frame.y() + b.frame.height() : b.frame.x();
    // With an edge at 900, a button at y 840 and 58 high ends at 898 and passes; one ending at 895
    // or 901 does not. At the left, x may be 0 to 4.
    if (bottom ? outer > edge || outer < edge - kSlack : outer < 0 || outer > kSlack) return false;
  }
  return true;
}

std::vector<std::vector<GnomeDesktop::Button>> GnomeDesktop::docks() const {
  std::vector<std::vector<Button>> found;
  int code = -1;
  const QString out = run(kPython, {buttonsScript(), "--all", "--icons"}, &code);
  if (code != 0) return found;
  for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
    const QStringList f = line.split('\t');
    // Name, frame, icon and the dock's index make ten fields; a line with another count is
    // skipped.
    if (f.size() != 10) continue;
    const std::size_t dock = f[9].toUInt();
    // An index of 1 while nothing is found yet makes two entries, the first of them empty until
    // its own buttons come.
    if (dock >= found.size()) found.resize(dock + 1);
    found[dock].push_back({f[0], QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt()),
                           QRect(f[5].toInt(), f[6].toInt(), f[7].toInt(), f[8].toInt())});
  }
  return found;
}

std::vector<GnomeDesktop::Button> GnomeDesktop::topBarMenus() const {
  return buttonsOf({buttonsScript(), "--top-bar"});
}

// Reads five fields (name and frame) or nine (with the icon). A failed script gives an empty list,
// so callers see it as no dock.
std::vector<GnomeDesktop::Button> GnomeDesktop::buttonsOf(const QStringList& script) const {
  std::vector<Button> found;
  int code = -1;
  const QString out = run(kPython, script, &code);
  if (code != 0) return found;
  for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
    const QStringList f = line.split('\t');
    if (f.size() != 5 && f.size() != 9) continue;
    Button b{f[0], QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt()), {}};
    // Without icon fields the rectangle stays empty, which centredOnBoundaries() takes as its cue
    // to use the button's frame.
    if (f.size() == 9) b.icon = QRect(f[5].toInt(), f[6].toInt(), f[7].toInt(), f[8].toInt());
    found.push_back(b);
  }
  return found;
}

QByteArray GnomeDesktop::recordedTree() const {
  int code = -1;
  const QString out = run(kPython, {buttonsScript(), "--json"}, &code);
  return code == 0 ? out.toUtf8() : QByteArray();
}

void GnomeDesktop::startKestrelle(const QStringList& lineIds, bool nameTheDock,
                                  const QProcessEnvironment& variables, bool welcome) {
  // The preference says whether the welcome was already shown, so it is the opposite of `welcome`.
  QVariantMap prefs{{"welcomeShown", !welcome}};
  QStringList keys;
  for (const QString& id : lineIds) keys << desktopFile(id);
  if (!keys.isEmpty()) prefs.insert("lineAfter", keys);
  // Written before the start below, so Kestrelle finds its lines and the welcome flag when it
  // comes up.
  desktop_.env().writeDomainFile(kestrelle::kBundleIdentifier, prefs);
  QProcessEnvironment env = variables;
  if (wayland()) {
    // What a Wayland session gives every program it starts: its type and the compositor's
    // socket, and no platform chosen for Qt.
    env.insert("XDG_SESSION_TYPE", "wayland");
    env.insert("WAYLAND_DISPLAY", "wayland-0");
    // A platform the caller chose in `variables` is kept.
    if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "");
  }
  desktop_.startApp(0, nameTheDock ? QStringList{"--dock", "dash-to-dock"} : QStringList{}, env);
}

void GnomeDesktop::stopKestrelle() {
  desktop_.stopApp();
}

bool GnomeDesktop::centredOnBoundaries(const QStringList& lineIds, QString* why,
                                       std::vector<QPointF>* offsets) const {
  // Cleared first, so the offsets belong to this call alone. On a failure they hold the lines
  // measured so far, with the failing one if its position was the cause.
  if (offsets) offsets->clear();
  auto fail = [&](const QString& reason) {
    if (why) *why = reason;
    return false;
  };
  const std::vector<Button> now = buttons();
  if (now.size() < 2) return fail("no dock");
  // Two buttons with the same vertical centre mean a horizontal dock; otherwise the dock is taken
  // as vertical.
  const bool alongX = now[0].frame.center().y() == now[1].frame.center().y();
  for (const QString& id : lineIds) {
    const std::optional<QRect> line = desktop_.windowGeometry("kestrelle-line " + desktopFile(id));
    if (!line) return fail("no line after " + id);
    // QRectF keeps half pixels where QRect's center() rounds: x 161 and width 3 give 162.5, not
    // 162.
    const QPointF middle = QRectF(*line).center();
    std::size_t i = 0;
    while (i + 1 < now.size() && now[i].name != nameOf(id)) ++i;
    // The search stops at the last button, which has no neighbour to share a boundary with, so an
    // unknown name and a last button both end here.
    if (i + 1 >= now.size()) return fail("no button after " + id);
    // Buttons side by side with a small gap: the boundary is the gap's middle. QRect's right()
    // is the last pixel inside, the frame ends one further.
    const QRectF a = now[i].frame;
    const QRectF b = now[i + 1].frame;
    // A button at 100 that is 60 wide ends at 160; with the next one at 164 the boundary is 162.
    const double boundary =
        alongX ? (a.x() + a.width() + b.x()) / 2 : (a.y() + a.height() + b.y()) / 2;
    const double along = alongX ? middle.x() : middle.y();
    // Across the dock on the icon's middle, which Dash-to-Dock 100 draws two pixels off its
    // button's (on the button's where no icon was found).
    const QRectF icon = now[i].icon.isEmpty() ? a : QRectF(now[i].icon);
    const double across = alongX ? middle.y() - icon.center().y() : middle.x() - icon.center().x();
    if (offsets) offsets->emplace_back(along - boundary, across);
    // A deviation of exactly one pixel still passes.
    if (std::abs(along - boundary) > 1.0 || std::abs(across) > 1.0) {
      return fail(QStringLiteral("the line after %1 at %2,%3 %4x%5, the boundary at %6, %7 off "
                                 "the icon's middle")
                      .arg(id)
                      .arg(line->x())
                      .arg(line->y())
                      .arg(line->width())
                      .arg(line->height())
                      .arg(boundary)
                      .arg(across));
    }
  }
  return true;
}

QStringList GnomeDesktop::storedLines() {
  return desktop_.storedLines();
}

// Gives the last 4000 bytes, which can reach back over several starts; a missing log gives an
// empty string.
QString GnomeDesktop::shellLog() const {
  QFile log(root_ + "/gnome-shell.log");
  return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll().right(4000)) : QString();
}

// Running commands with env_ is what makes gsettings and the scripts talk to the private session
// and not to the user's own.
QString GnomeDesktop::run(const QString& program, const QStringList& args, int* exitCode) const {
  return Desktop::runIn(env_, program, args, exitCode);
}
