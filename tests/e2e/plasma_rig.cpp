// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "plasma_rig.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QVariantMap>

#include <sys/prctl.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>

#include "settings/paths.h"

namespace {

const char kPython[] = "/usr/bin/python3";
// Passed to kwin_wayland as its socket and to its clients as WAYLAND_DISPLAY; the two must stay
// the same for a client to find the compositor.
const char kWaylandSocket[] = "kestrelle-wayland";

QString buttonsScript() {
  return QStringLiteral(KESTRELLE_SCRIPTS_DIR) + "/lib/plasma_buttons.py";
}

// A session of its own, so that a signal to the test's process group is not also the shell's,
// and an end with the test however the test ends.
void detach() {
  ::setsid();
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

// Asks with SIGTERM, then kills after five seconds, so one stubborn process can hold the caller
// for about seven. A process that never started, or has already ended, returns at once.
void end(QProcess& p) {
  if (p.state() == QProcess::NotRunning) return;
  p.terminate();
  if (!p.waitForFinished(5000)) {
    p.kill();
    p.waitForFinished(2000);
  }
}

}  // namespace

// True when nothing is lacking. `missing` may be null; otherwise it is overwritten in both cases,
// with an empty string or with names such as "xprop, kwin_x11".
bool PlasmaDesktop::available(QString* missing, Session session) {
  QStringList lacking;
  QStringList programs = {"plasmashell", "dbus-daemon", "dbus-send", "xprop"};
  programs << (session == Session::Wayland ? QStringList{"kwin_wayland", "Xwayland"}
                                           : QStringList{"kwin_x11"});
  for (const QString& program : programs)
    if (QStandardPaths::findExecutable(program).isEmpty()) lacking << program;
  // Python is started only once every program was found, so python3-pyatspi is never listed beside
  // another name. A probe that hangs for ten seconds or crashes counts as lacking too.
  if (lacking.isEmpty()) {
    QProcess p;
    p.start(kPython, {"-c", "import pyatspi"});
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
      lacking << "python3-pyatspi";
  }
  if (missing) *missing = lacking.join(", ");
  return lacking.isEmpty();
}

// The id becomes the desktop file's name and the launcher's URL; the name is what the button is
// matched by in centredOnBoundaries. The two have to stay paired, and both unique.
const QList<PlasmaDesktop::App>& PlasmaDesktop::defaultApps() {
  static const QList<App> apps = {{"test-red", "Test Red", "#ff0000"},
                                  {"test-green", "Test Green", "#00a000"},
                                  {"test-blue", "Test Blue", "#0000ff"},
                                  {"test-gold", "Test Gold", "#e0b000"},
                                  {"test-plum", "Test Plum", "#a000a0"}};
  return apps;
}

// Each early return leaves the rig half built: with no bus address there are no app entries and no
// launchers. The environment is completed before the bus starts, because the services the bus
// launches inherit the bus's environment, not later changes to env_.
PlasmaDesktop::PlasmaDesktop(QSize screen, Session session)
    : desktop_(false, screen), sessionType_(session), screen_(screen), apps_(defaultApps()) {
  if (!desktop_.ok()) return;
  xvfb_ = desktop_.display();
  env_ = desktop_.environment();
  root_ = desktop_.env().root();
  QDir().mkpath(root_ + "/home/.cache");
  env_.insert("HOME", root_ + "/home");
  env_.insert("XDG_CACHE_HOME", root_ + "/home/.cache");
  // NO_AT_BRIDGE would keep toolkits off the accessibility bus, which is where buttons() reads the
  // panel. A WAYLAND_DISPLAY inherited from the developer's own session would draw programs to
  // that compositor instead of the private one.
  env_.remove("NO_AT_BRIDGE");
  env_.remove("WAYLAND_DISPLAY");
  env_.insert("XDG_CURRENT_DESKTOP", "KDE");
  env_.insert("KDE_FULL_SESSION", "true");
  env_.insert("KDE_SESSION_VERSION", "5");
  // Plasma 6's KService reads the menu startplasma names (Debian 13 has plasma-applications.menu
  // and no applications.menu): without it no launcher resolves to its entry's name.
  if (QFile::exists("/etc/xdg/menus/plasma-applications.menu"))
    env_.insert("XDG_MENU_PREFIX", "plasma-");
  sessionBus_.setProcessEnvironment(env_);
  sessionBus_.setChildProcessModifier(detach);
  sessionBus_.setStandardErrorFile(QProcess::nullDevice());
  sessionBus_.start("dbus-daemon", {"--session", "--print-address", "--nofork"});
  if (!sessionBus_.waitForStarted(5000)) return;
  // Reads on until a whole line is there, since the address may come in pieces. Five seconds of
  // silence or the daemon's end breaks the loop, and the empty address is then caught below.
  while (!sessionBus_.canReadLine() && sessionBus_.waitForReadyRead(5000)) {
  }
  session_ = QString::fromUtf8(sessionBus_.readLine()).trimmed();
  if (session_.isEmpty()) return;
  // env_ serves the programs the rig starts itself; the variable set next is in the test's own
  // process.
  env_.insert("DBUS_SESSION_BUS_ADDRESS", session_);
  // Kestrelle, started by the Desktop, finds plasmashell and the accessibility bus there.
  qputenv("DBUS_SESSION_BUS_ADDRESS", session_.toUtf8());
  for (const App& app : apps_) writeApp(app);
  // Only three of the five apps are pinned at first. The other two have entries already, so a test
  // can pin them later without writing any file.
  launchers_ = {"test-red", "test-green", "test-blue"};
}

// Clients go before what they depend on: Kestrelle and plasmashell first, then kwin, and the bus
// last. The variable is removed at the end, so whatever value it had before the rig was made does
// not come back.
PlasmaDesktop::~PlasmaDesktop() {
  stopKestrelle();
  stopShell();
  if (kwin_) end(*kwin_);
  // The services the session bus started (the accessibility bus, the activity manager, kded)
  // end with it.
  end(sessionBus_);
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// Taken from the test process's own XDG_DATA_HOME, not from env_. The same path is the key of a
// stored line and the end of its window's title, so a change here changes what the tests look for.
QString PlasmaDesktop::desktopFile(const QString& id) const {
  return qEnvironmentVariable("XDG_DATA_HOME") + "/applications/" + id + ".desktop";
}

QString PlasmaDesktop::appletsrc() const {
  return qEnvironmentVariable("XDG_CONFIG_HOME") + "/plasma-org.kde.plasma.desktop-appletsrc";
}

// An unknown id gives an empty name, not an error.
QString PlasmaDesktop::nameOf(const QString& id) const {
  for (const App& app : apps_)
    if (app.id == id) return app.name;
  return {};
}

// Writes the entry anew as a whole, so calling it again with other categories replaces the earlier
// ones. The icon is a plain square of the app's colour, which tells the launchers apart in
// screenshots, and a launched entry merely sleeps.
void PlasmaDesktop::writeApp(const App& app, const QString& categories) {
  QDir().mkpath(qEnvironmentVariable("XDG_DATA_HOME") + "/applications");
  const QString icon = root_ + '/' + app.id + ".png";
  QImage square(128, 128, QImage::Format_RGB32);
  square.fill(QColor(app.colour));
  square.save(icon);
  desktop_.env().writeRawFile(
      desktopFile(app.id), ("[Desktop Entry]\nType=Application\nName=" + app.name +
                            "\nExec=sleep 600\nIcon=" + icon + "\nCategories=" + categories + "\n")
                               .toUtf8());
}

void PlasmaDesktop::setCategories(const QString& id, const QString& categories) {
  for (const App& app : apps_)
    if (app.id == id) writeApp(app, categories);
}

// Only records the shape. It takes effect when startShell next writes the config files, and the
// number of launchers given here is also how many buttons startShell waits for.
void PlasmaDesktop::setPanel(Edge edge, int thickness, const QStringList& launchers) {
  edge_ = edge;
  thickness_ = thickness;
  launchers_ = launchers;
}

void PlasmaDesktop::writeAppletsrc() {
  QStringList urls;
  for (const QString& id : launchers_) urls << "applications:" + id + ".desktop";
  // The edge sets two values that must agree: the bottom panel is horizontal (formfactor 2,
  // location 4), the left one vertical (formfactor 3, location 5).
  const bool bottom = edge_ == Edge::Bottom;
  // One panel (containment 1) holding the task manager (applet 2), and a second one at the top
  // (containment 3) with a clock and a pager only: a plasmashell window of the dock type like
  // the first, whose widgets are no task manager.
  const QString applets = QStringLiteral(
                              "[Containments][1]\nactivityId=\nformfactor=%1\nimmutability=1\n"
                              "lastScreen=0\nlocation=%2\nplugin=org.kde.panel\n"
                              "wallpaperplugin=org.kde.image\n\n"
                              "[Containments][1][Applets][2]\nimmutability=1\n"
                              "plugin=org.kde.plasma.icontasks\n\n"
                              "[Containments][1][Applets][2][Configuration][General]\n"
                              "launchers=%3\n\n"
                              "[Containments][1][General]\nAppletOrder=2\n\n"
                              "[Containments][3]\nactivityId=\nformfactor=2\nimmutability=1\n"
                              "lastScreen=0\nlocation=3\nplugin=org.kde.panel\n\n"
                              "[Containments][3][Applets][4]\nplugin=org.kde.plasma.pager\n\n"
                              "[Containments][3][Applets][5]\n"
                              "plugin=org.kde.plasma.digitalclock\n\n"
                              "[Containments][3][General]\nAppletOrder=4;5\n")
                              .arg(bottom ? 2 : 3)
                              .arg(bottom ? 4 : 5)
                              .arg(urls.join(','));
  desktop_.env().writeRawFile(appletsrc(), applets.toUtf8());
  // The thickness lives in a second file, keyed by the containment's number: Panel 1 is the one
  // under test, and Panel 3, the one at the top, stays at 30 whatever the test asks for.
  const QString rc = QStringLiteral(
                         "[PlasmaViews][Panel 1]\nfloating=0\n\n"
                         "[PlasmaViews][Panel 1][Defaults]\nthickness=%1\n\n"
                         "[PlasmaViews][Panel 3]\nfloating=0\n\n"
                         "[PlasmaViews][Panel 3][Defaults]\nthickness=30\n")
                         .arg(thickness_);
  desktop_.env().writeRawFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/plasmashellrc",
                              rc.toUtf8());
}

// Under Wayland kwin starts XWayland and hands its display to the programs it starts: the one it
// starts here writes it down for the rig.
bool PlasmaDesktop::startKwin() {
  kwin_ = std::make_unique<QProcess>();
  kwin_->setProcessEnvironment(env_);
  kwin_->setChildProcessModifier(detach);
  kwin_->setStandardOutputFile(QProcess::nullDevice());
  kwin_->setStandardErrorFile(root_ + "/kwin.log");
  if (!wayland()) {
    // True here means only that the process started, not that it manages windows yet.
    kwin_->start("kwin_x11", {"--replace"});
    return kwin_->waitForStarted(5000);
  }
  const QString noted = root_ + "/xwayland-display";
  const QString note = root_ + "/note-display.sh";
  // The script writes a .part file and renames it, so the loop below sees either no file or the
  // whole display name, never half of one.
  desktop_.env().writeRawFile(note,
                              QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$DISPLAY\" >'%1.part' "
                                             "&& mv '%1.part' '%1'\n")
                                  .arg(noted)
                                  .toUtf8());
  QFile::setPermissions(note, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // kwin draws into a window on the Xvfb display and runs the script, its last argument, once its
  // own XWayland is up.
  kwin_->start("kwin_wayland", {"--x11-display", QStringLiteral(":%1").arg(xvfb_), "--width",
                                QString::number(screen_.width()), "--height",
                                QString::number(screen_.height()), "--xwayland", "--socket",
                                kWaylandSocket, "--no-lockscreen", "--no-global-shortcuts", note});
  if (!kwin_->waitForStarted(5000)) return false;
  QString display;
  Desktop::waitFor(
      [&] {
        QFile f(noted);
        if (f.open(QIODevice::ReadOnly)) display = QString::fromUtf8(f.readAll()).trimmed();
        return display.startsWith(':');
      },
      std::chrono::seconds(30));
  // The wait's result is not looked at because this check covers it: ":1" gives 1, while a timeout
  // leaves the text empty, which is no number, and the start fails.
  bool number = false;
  const int n = display.mid(1).toInt(&number);
  if (!number) return false;
  // From here the Desktop works on XWayland's display, while xvfb_ keeps the outer one for
  // screenshots. WAYLAND_DISPLAY enters env_ only now, after kwin took its copy, so kwin itself is
  // not told to be a client of its own socket.
  desktop_.useDisplay(n, QString());
  env_.insert("WAYLAND_DISPLAY", kWaylandSocket);
  env_.insert("XDG_SESSION_TYPE", "wayland");
  return true;
}

// Under Wayland the root window of XWayland does not show native Wayland windows such as the
// panel, so the picture is taken from the Xvfb display that kwin draws the whole session on.
QImage PlasmaDesktop::screenshot() const {
  if (!wayland()) return desktop_.screenshot();
  const QString path = root_ + "/session.png";
  run("import", {"-display", QStringLiteral(":%1").arg(xvfb_), "-window", "root", path});
  return QImage(path);
}

// kwin and the accessibility address are set up on the first call and kept; plasmashell is started
// afresh on each. The timeout covers only the wait for buttons, half for each attempt: 60 s gives
// two waits of 30 s, with the questions to the bus on top.
bool PlasmaDesktop::startShell(std::chrono::milliseconds timeout, double scale) {
  stopShell();
  if (!kwin_) {
    if (!startKwin()) return false;
    // plasmashell exports its tree only where the root window names the accessibility bus,
    // which the bus's launcher (started by the first question) does not write without a session
    // manager.
    const QString address =
        run("dbus-send", {"--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                          "/org/a11y/bus", "org.a11y.Bus.GetAddress"})
            .trimmed();
    if (address.isEmpty()) return false;
    run("xprop", {"-root", "-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS", address});
    address_ = address;
  }
  // The accessibility bus's registry, which plasmashell embeds itself with as it starts, running
  // and answering before it does (the bus starts it on the first question, slowly on a loaded
  // machine).
  int registry = -1;
  run("dbus-send",
      {"--bus=" + address_, "--print-reply", "--dest=org.a11y.atspi.Registry",
       "/org/a11y/atspi/accessible/root", "org.freedesktop.DBus.Peer.Ping"},
      &registry);
  // Not fatal, nor is the activity manager's silence below: whether the buttons appear decides the
  // result, and these messages help to explain a failure.
  if (registry != 0) std::fprintf(stderr, "the accessibility registry did not answer\n");
  // plasmashell gives up loading its panels when the activity manager is not on the bus soon
  // enough after it asks (as on a loaded machine, where the bus starts it slowly): it is started
  // first and answers before plasmashell starts.
  int pinged = -1;
  run("dbus-send",
      {"--session", "--print-reply", "--dest=org.kde.ActivityManager", "/ActivityManager",
       "org.freedesktop.DBus.Peer.Ping"},
      &pinged);
  if (pinged != 0) std::fprintf(stderr, "the activity manager did not answer\n");
  // Written while no plasmashell runs, since a running one saves its own config to the same file
  // and could overwrite this.
  writeAppletsrc();
  scale_ = scale;
  QProcessEnvironment env = env_;
  // Makes Qt export its accessibility tree without waiting for an assistive program to ask for it;
  // buttons() has nothing to read otherwise.
  env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
  if (wayland()) {
    env.insert("QT_QPA_PLATFORM", "wayland");
    env.insert("DISPLAY", QStringLiteral(":%1").arg(desktop_.display()));
  }
  if (scale != 1) env.insert("QT_SCALE_FACTOR", QString::number(scale));
  // On a loaded machine plasmashell now and then draws its panels but never exports them on the
  // accessibility bus: it is started once more, with the other half of the time.
  std::vector<Button> now;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Does nothing on the first pass; on the second it ends the shell that showed too few buttons.
    // The log file is opened anew for each attempt, so shellLog() tells of the last one only.
    stopShell();
    shell_ = std::make_unique<QProcess>();
    shell_->setProcessEnvironment(env);
    shell_->setChildProcessModifier(detach);
    shell_->setStandardOutputFile(QProcess::nullDevice());
    shell_->setStandardErrorFile(root_ + "/plasmashell.log");
    shell_->start("plasmashell", {"--no-respawn"});
    if (!shell_->waitForStarted(5000)) return false;
    if (Desktop::waitFor(
            [&] {
              now = buttons();
              // More buttons than launchers are accepted, as running apps may add theirs. The test
              // for empty matters when no launcher is pinned: 0 >= 0 would otherwise pass before
              // the panel is exported at all.
              return now.size() >= std::size_t(launchers_.size()) && !now.empty();
            },
            timeout / 2))
      return true;
    QStringList seen;
    for (const Button& b : now) seen << b.name;
    std::fprintf(stderr, "plasmashell showed %lld of %lld launchers: %s\n",
                 static_cast<long long>(now.size()), static_cast<long long>(launchers_.size()),
                 qPrintable(seen.join(", ")));
  }
  return false;
}

// Changes the running panel by script, which spares a restart. False means the caller should fall
// back on setPanel and startShell; the panel may by then be partly changed, which the restart
// makes good by writing the config anew.
bool PlasmaDesktop::reshape(Edge edge, int thickness, const QStringList& launchers,
                            std::chrono::milliseconds timeout) {
  if (!shell_ || shell_->state() != QProcess::Running || scale_ != 1 || wayland()) return false;
  const bool bottom = edge == Edge::Bottom;
  int code = -1;
  script(QStringLiteral("var p = panels()[0]; p.location = '%1'; p.height = %2;")
             .arg(bottom ? "bottom" : "left")
             .arg(thickness),
         &code);
  if (code != 0 || !setLaunchers({}) || !setLaunchers(launchers)) return false;
  // Recorded once the scripts have succeeded, so that a later startShell brings up this same
  // shape.
  setPanel(edge, thickness, launchers);
  return Desktop::waitFor(
      [&] {
        const std::vector<Button> now = buttons();
        if (now.size() != std::size_t(launchers.size()) || now.empty()) return false;
        // The scripts return before the panel is laid out again. It is done when every button is
        // as thick as asked and all share one edge: for 64 at the left, each is 64 wide and has
        // the same x.
        return std::all_of(now.begin(), now.end(), [&](const Button& b) {
          const QRect& f = b.frame;
          return (bottom ? f.height() : f.width()) == thickness &&
                 (bottom ? f.y() == now.front().frame.y() : f.x() == now.front().frame.x());
        });
      },
      timeout);
}

void PlasmaDesktop::stopShell() {
  if (shell_) end(*shell_);
  shell_.reset();
}

// The last 4000 bytes, or an empty string when there is no log to open.
QString PlasmaDesktop::shellLog() const {
  QFile log(root_ + "/plasmashell.log");
  return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll().right(4000)) : QString();
}

// What the script prints comes back inside dbus-send's own reply text, so a caller has to cut it
// out. The exit code is that of dbus-send.
QString PlasmaDesktop::script(const QString& js, int* exitCode) const {
  return run("dbus-send",
             {"--session", "--print-reply", "--dest=org.kde.plasmashell", "/PlasmaShell",
              "org.kde.PlasmaShell.evaluateScript", "string:" + js},
             exitCode);
}

// Ids go into the script unescaped, so they must hold no quote or backslash. An empty list writes
// [], which unpins everything. launchers_ is left as it was: the next startShell returns to the
// list setPanel was given.
bool PlasmaDesktop::setLaunchers(const QStringList& ids) const {
  QStringList urls;
  for (const QString& id : ids) urls << "'applications:" + id + ".desktop'";
  int code = -1;
  script(
      "var w = panels()[0].widgets('org.kde.plasma.icontasks')[0];"
      "w.currentConfigGroup = ['General'];"
      "w.writeConfig('launchers', [" +
          urls.join(',') + "]);",
      &code);
  return code == 0;
}

// Passes through an empty list, so the second write adds every launcher afresh in the order of
// `ids`. When the first write fails the second is not tried.
bool PlasmaDesktop::reorderLaunchers(const QStringList& ids) const {
  return setLaunchers({}) && setLaunchers(ids);
}

// In Plasma's scripting a panel's height is its thickness, for a panel at the left too. It returns
// before the buttons have changed size, so callers wait for that, and thickness_ keeps its old
// value.
bool PlasmaDesktop::setThickness(int pixels) const {
  int code = -1;
  script(QStringLiteral("panels()[0].height = %1;").arg(pixels), &code);
  return code == 0;
}

QStringList PlasmaDesktop::launchers() const {
  int code = -1;
  const QString out = script(
      "var w = panels()[0].widgets('org.kde.plasma.icontasks')[0];"
      "w.currentConfigGroup = ['General'];"
      "print('[' + w.readConfig('launchers') + ']');",
      &code);
  // The brackets the script prints mark the value within the reply:
  // "[applications:a.desktop,applications:b.desktop]" gives two entries and "[]" none. A failed
  // call gives "?" instead, so it can't pass for an empty list.
  const qsizetype open = out.indexOf('['), close = out.lastIndexOf(']');
  if (code != 0 || open < 0 || close < open) return {"?"};
  return out.mid(open + 1, close - open - 1).split(',', Qt::SkipEmptyParts);
}

// The raw line from the file, for comparing byte for byte. It trails launchers(), as plasmashell
// saves a moment after a change, and is empty both when the file can't be read and when it has no
// such line.
QByteArray PlasmaDesktop::savedLaunchers() const {
  QFile f(appletsrc());
  if (!f.open(QIODevice::ReadOnly)) return {};
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("launchers=")) return line;
  return {};
}

std::vector<PlasmaDesktop::Button> PlasmaDesktop::buttons() const {
  int code = -1;
  const QString out = run(kPython, {buttonsScript()}, &code);
  std::vector<Button> all;
  std::vector<bool> launching;
  for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
    // Seven fields separated by tabs: the name, a text that reads "Launch " and the name for a
    // launcher, then x, y, width and height in plasmashell's logical pixels. Lines of another
    // shape are skipped, so a failed script simply yields no buttons.
    const QStringList f = line.split('\t');
    if (f.size() != 7) continue;
    all.push_back({f[0], QRect(f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5].toInt())});
    launching.push_back(f[1] == "Launch " + f[0]);
  }
  // The launchers, and the running apps' buttons of their size that touch them.
  std::vector<Button> tasks;
  for (std::size_t i = 0; i < all.size(); ++i) {
    // QRect's right() is the last pixel inside, hence the + 1: a button 44 wide at x 100 has
    // right() 143, and the next one starts at 144. The second comparison does the same for a
    // vertical panel.
    const bool joins = !tasks.empty() && all[i].frame.size() == tasks.back().frame.size() &&
                       (all[i].frame.left() == tasks.back().frame.right() + 1 ||
                        all[i].frame.top() == tasks.back().frame.bottom() + 1);
    if (launching[i] || joins) {
      // The result is one unbroken run that starts at the first launcher. A launcher standing
      // apart ends it, just as any other button that doesn't touch does.
      if (!tasks.empty() && !joins) break;
      tasks.push_back(all[i]);
    } else if (!tasks.empty()) {
      break;
    }
  }
  return tasks;
}

void PlasmaDesktop::startKestrelle(const QStringList& lineIds, const QStringList& args,
                                   const QProcessEnvironment& variables) {
  // The preferences are written before the start, so Kestrelle finds its lines as it comes up.
  // With no ids the key is left out, not stored as an empty list.
  QVariantMap prefs{{"welcomeShown", true}};
  QStringList keys;
  for (const QString& id : lineIds) keys << desktopFile(id);
  if (!keys.isEmpty()) prefs.insert("lineAfter", keys);
  desktop_.env().writeDomainFile(kestrelle::kBundleIdentifier, prefs);
  QProcessEnvironment env = variables;
  if (wayland()) {
    // What a Wayland session gives every program it starts: its type and the compositor's
    // socket, and no platform chosen for Qt.
    env.insert("XDG_SESSION_TYPE", "wayland");
    env.insert("WAYLAND_DISPLAY", kWaylandSocket);
    if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "");
  }
  desktop_.startApp(0, args, env);
}

void PlasmaDesktop::stopKestrelle() {
  desktop_.stopApp();
}

// `why` is written only on failure, so after a wait it may still hold the reason of an earlier try
// that was followed by success.
bool PlasmaDesktop::centredOnBoundaries(const QStringList& lineIds, QString* why) const {
  auto fail = [&](const QString& reason) {
    if (why) *why = reason;
    return false;
  };
  const std::vector<Button> now = buttons();
  if (now.size() < 2) return fail("no task manager");
  // Two neighbours at the same height mean a horizontal panel; otherwise the buttons run
  // downwards.
  const bool alongX = now[0].frame.center().y() == now[1].frame.center().y();
  for (const QString& id : lineIds) {
    const std::optional<QRect> line = desktop_.windowGeometry("kestrelle-line " + desktopFile(id));
    if (!line) return fail("no line after " + id);
    const QPointF middle = QRectF(*line).center();
    // The search stops at the last button whether its name matches or not, so an unknown id and
    // the last app both end in "no button after": a boundary needs a button on each side.
    std::size_t i = 0;
    while (i + 1 < now.size() && now[i].name != nameOf(id)) ++i;
    if (i + 1 >= now.size()) return fail("no button after " + id);
    // Buttons come in logical pixels and window geometry in screen pixels, so frames are scaled
    // first. At scale 2 a button at x 100, 44 wide, spans 200 to 288 and the next starts at 288:
    // the boundary is 288.
    const QRectF a(QPointF(now[i].frame.topLeft()) * scale_, QSizeF(now[i].frame.size()) * scale_);
    const QRectF b(QPointF(now[i + 1].frame.topLeft()) * scale_,
                   QSizeF(now[i + 1].frame.size()) * scale_);
    // The cells touch: the boundary is where one ends and the next begins.
    const double boundary =
        alongX ? (a.x() + a.width() + b.x()) / 2 : (a.y() + a.height() + b.y()) / 2;
    const double along = alongX ? middle.x() : middle.y();
    const double across = alongX ? middle.y() - a.center().y() : middle.x() - a.center().x();
    if (std::abs(along - boundary) > 1.0 || std::abs(across) > 1.0)
      return fail(QStringLiteral("the line after %1 at %2,%3 %4x%5: the boundary at %6, %7 off "
                                 "the buttons' middle")
                      .arg(id)
                      .arg(line->x())
                      .arg(line->y())
                      .arg(line->width())
                      .arg(line->height())
                      .arg(boundary)
                      .arg(across));
  }
  return true;
}

QStringList PlasmaDesktop::storedLines() {
  return desktop_.storedLines();
}

// Runs with env_ as it is at the moment of the call, so the tools reach the private bus, and see
// the Wayland variables once startKwin has added them.
QString PlasmaDesktop::run(const QString& program, const QStringList& args, int* exitCode) const {
  return Desktop::runIn(env_, program, args, exitCode);
}
