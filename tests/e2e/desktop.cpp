// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "desktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <QRegularExpression>
#include <QSet>

#include <sys/resource.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>

#include "platform/dock_process.h"
#include "settings/paths.h"

namespace {

// Runs an X server, the Dock, the app and helper tools as child processes, and reads the screen's
// state back from the output of command-line programs. A display number must be known first, from
// the constructor or from useDisplay, because environment() puts it into what launch and run hand
// to their children. Long-lived programs go through launch into processes_, whose order of
// starting decides the order of ending; short queries go through run, which blocks until the tool
// ends. No event loop runs here, so waiting is done by polling with waitFor.
bool displayFree(int n) {
  return !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
         !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n));
}

}  // namespace

// A server joins processes_ only once its socket exists. With Xorg the result can still be false
// after that, when xrandr fails: the server is then kept for the destructor to end, and display_
// is already set, which the constructor undoes.
bool Desktop::startServer(int n, QSize screen, int monitors, bool xorg) {
  auto server = std::make_unique<QProcess>();
  server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  if (!xorg) {
    server->start("Xvfb", {QStringLiteral(":%1").arg(n), "-screen", "0",
                           QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                           "-nolisten", "tcp"});
  } else {
    // Room for the monitors side by side; the outputs get their mode from xrandr below.
    const QString config = env_.root() + "/xorg.conf";
    // The virtual screen must hold all monitors in one row: two of 1440x900 give "Virtual 2880
    // 900".
    env_.writeRawFile(config, QStringLiteral(R"(Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual %1 %2
  EndSubSection
EndSection
)")
                                  .arg(screen.width() * monitors)
                                  .arg(screen.height())
                                  .toUtf8());
    server->setStandardOutputFile(QProcess::nullDevice());
    server->setStandardErrorFile(QProcess::nullDevice());
    server->start("Xorg",
                  {QStringLiteral(":%1").arg(n), "-config", config, "-noreset", "-nolisten", "tcp",
                   "-novtswitch", "-sharevts", "-logfile", env_.root() + "/xorg.log"});
  }
  // A started process is not yet a listening server, so the socket's file is awaited separately.
  if (!server->waitForStarted(5000)) return false;
  const bool up =
      waitFor([&] { return QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)); },
              std::chrono::milliseconds(10000));
  if (!up) {
    // Not in processes_ yet, so endNewestFirst would never see this server: it is ended here
    // before the next number is tried.
    server->kill();
    server->waitForFinished(2000);
    return false;
  }
  processes_.push_back(std::move(server));
  // Must be set before the xrandr calls below, which find the server through the DISPLAY that
  // environment() builds from it.
  display_ = n;
  if (!xorg) return true;
  // The dummy driver has no mode of this size: one made for it (CVT timings of 1440x900 at 60 Hz
  // scaled to the size asked), given to each output, side by side, the first primary.
  const int w = screen.width();
  const int h = screen.height();
  const QString mode = QStringLiteral("kestrelle-%1x%2").arg(w).arg(h);
  // The bare xrandr call is repeated until the server answers. The mode's numbers are the visible
  // size, sync start, sync end and total, across and then down: 1440x900 gives 1440 1528 1672 1904
  // and 900 903 909 934, and 106.50 MHz / (1904 * 934) is about 59.9 Hz. The clock is fixed, so a
  // larger size refreshes more slowly: 1920x1080 gets about 40 Hz.
  bool done = waitFor([&] { return xrandr({}); }, std::chrono::milliseconds(5000)) &&
              xrandr({"--newmode", mode, "106.50", QString::number(w), QString::number(w + 88),
                      QString::number(w + 232), QString::number(w + 464), QString::number(h),
                      QString::number(h + 3), QString::number(h + 9), QString::number(h + 34),
                      "-hsync", "+vsync"});
  QStringList outputs;
  // Each output must be offered the mode before it can be switched to it. The switches are
  // gathered and made in one xrandr call at the end: two monitors 1440 wide land at 0x0 and
  // 1440x0. The first failure stops the loop.
  for (int i = 0; done && i < monitors; ++i) {
    const QString output = QStringLiteral("DUMMY%1").arg(i);
    done = xrandr({"--addmode", output, mode});
    outputs << "--output" << output << "--mode" << mode << "--pos"
            << QStringLiteral("%1x0").arg(i * w);
    if (i == 0) outputs << "--primary";
  }
  return done && xrandr(outputs);
}

bool Desktop::xrandr(const QStringList& args) const {
  int code = -1;
  run("xrandr", args, &code);
  return code == 0;
}

Desktop::Desktop(bool compositor, QSize screen, int monitors, bool dummyDriver) {
  const bool xorg = monitors > 1 || dummyDriver;
  // Starting from the pid lets test processes that run side by side mostly try different numbers
  // first: pid 1234 starts at 90 + 34 = 124. A number can still be taken between the check and the
  // start; Xvfb then moves on to the next free one, while Xorg gets a single attempt.
  for (int n = 90 + static_cast<int>(::getpid() % 50); n < 400; ++n) {
    if (!displayFree(n)) continue;
    if (startServer(n, screen, monitors, xorg)) break;
    // startServer may have set the number before xrandr failed; ok() must not report that display
    // as usable.
    display_ = -1;
    if (xorg) return;
  }
  if (!ok()) return;
  if (compositor) {
    auto xcompmgr = std::make_unique<QProcess>();
    xcompmgr->setProcessEnvironment(environment());
    xcompmgr->start("xcompmgr", {});
    xcompmgr->waitForStarted(5000);
    processes_.push_back(std::move(xcompmgr));
    // waitForStarted says only that the program runs, not that it has begun compositing, hence a
    // short fixed pause.
    QThread::msleep(200);
  }
}

// Each program gets 3 s after SIGTERM and 2 s more after SIGKILL, so one that hangs costs at most
// about 5 s. The vector keeps its entries, so pointers into it stay valid.
void Desktop::endNewestFirst(std::vector<std::unique_ptr<QProcess>>& programs) {
  for (auto it = programs.rbegin(); it != programs.rend(); ++it) {
    QProcess& p = **it;
    if (p.state() == QProcess::NotRunning) continue;
    p.terminate();
    if (!p.waitForFinished(3000)) {
      p.kill();
      p.waitForFinished(2000);
    }
  }
}

Desktop::~Desktop() {
  // Newest first: the app, the Dock's supervisor (which stops its Dock), the compositor, Xvfb.
  endNewestFirst(processes_);
  // Catches a Dock that outlived its supervisor, for instance one whose supervisor had to be
  // killed; without a known pid nothing is sent.
  signalDock(SIGKILL);
}

// Call this before starting programs: each child gets its environment when it starts and does not
// see a later change.
void Desktop::useDisplay(int n, const QString& xauthority) {
  display_ = n;
  xauthority_ = xauthority;
}

QProcessEnvironment Desktop::environment() const {
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert("DISPLAY", QStringLiteral(":%1").arg(display_));
  if (!xauthority_.isEmpty()) e.insert("XAUTHORITY", xauthority_);
  for (const char* var :
       {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "KESTRELLE_SIM_ROOT"}) {
    e.insert(var, qEnvironmentVariable(var));
  }
  // Pins Qt programs to X11, where xdotool and xwininfo can find their windows.
  e.insert("QT_QPA_PLATFORM", "xcb");
  // An X11 session, whatever session runs the tests: under a Wayland one the app would take Alt
  // for unheard and lay its panel out for that.
  e.insert("XDG_SESSION_TYPE", "x11");
  e.remove("WAYLAND_DISPLAY");
  e.remove("QT_QPA_PLATFORMTHEME");
  e.remove("KESTRELLE_FORCE_EDIT");
  return e;
}

// The caller's variables go in last and so win over the rig's own. The returned pointer is
// borrowed: processes_ owns the process until the Desktop goes, and growth of the vector moves
// only the unique_ptr, not the QProcess. A program that failed to start is returned as well.
QProcess* Desktop::launch(const QString& program, int fdLimit, const QStringList& args,
                          const QProcessEnvironment& variables) {
  auto process = std::make_unique<QProcess>();
  QProcessEnvironment env = environment();
  env.insert(variables);
  process->setProcessEnvironment(env);
  if (fdLimit > 0) {
    // Runs in the child between fork and exec, so the test process keeps its own limit. Only the
    // soft limit changes. Code here must stay with plain system calls, since other threads' locks
    // may be held at the fork.
    process->setChildProcessModifier([fdLimit] {
      rlimit limit{};
      ::getrlimit(RLIMIT_NOFILE, &limit);
      limit.rlim_cur = rlim_t(fdLimit);
      ::setrlimit(RLIMIT_NOFILE, &limit);
    });
  }
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->start(program, args);
  process->waitForStarted(5000);
  processes_.push_back(std::move(process));
  return processes_.back().get();
}

void Desktop::startDock() {
  launch(KESTRELLE_DOCK_BIN);
  // An empty list stands both for a Dock that does not answer yet and for one without items.
  // Running out of time is not reported; the caller has to check.
  waitFor([&] { return !listDock().empty(); }, std::chrono::milliseconds(10000));
}

void Desktop::startApp(int fdLimit, const QStringList& args, const QProcessEnvironment& variables) {
  // A second start replaces app_, while the earlier process stays in processes_ until the
  // destructor.
  app_ = launch(KESTRELLE_BIN, fdLimit, args, variables);
}

// This is QProcess's own view, which can lag behind the kernel: an app that has just exited may
// still count as running.
bool Desktop::appRunning() const {
  return app_ && app_->state() == QProcess::Running;
}

qint64 Desktop::appPid() const {
  return appRunning() ? app_->processId() : 0;
}

void Desktop::stopApp() {
  const qint64 pid = appPid();
  if (pid <= 1) return;
  // QProcess learns of the end only in an event loop, which none runs here: the process is gone
  // once the kernel holds nothing of it but its exit status, in the leader's stat alone.
  auto ended = [pid] {
    // No stat file means the process has already been reaped.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    // The program's name stands in parentheses and may itself hold spaces or a ')', so the search
    // runs from the end. In "1234 (kestrelle) Z 1" the state is the character two past the last
    // ')'.
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 ||
           (line.mid(close + 2, 1) == "Z" && QDir(QStringLiteral("/proc/%1/task").arg(pid))
                                                     .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                                                     .size() <= 1);
  };
  if (ended()) return;
  signalApp(SIGTERM);
  if (!waitFor(ended, std::chrono::seconds(5))) {
    std::fprintf(stderr, "kestrelle did not end within 5 s of SIGTERM\n");
    signalApp(SIGKILL);
    waitFor(ended, std::chrono::seconds(2));
  }
}

bool Desktop::signalApp(int signal) const {
  // Pids of 0 and below would make kill address whole groups of processes.
  return appRunning() && app_->processId() > 1 &&
         ::kill(static_cast<pid_t>(app_->processId()), signal) == 0;
}

QString Desktop::run(const QString& program, const QStringList& args, int* exitCode,
                     int timeoutMs) const {
  QProcess p;
  p.setProcessEnvironment(environment());
  p.start(program, args);
  // Also false when the program could not be started, so a missing tool gives -1 and empty output
  // just as a timeout does.
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished(1000);
    if (exitCode) *exitCode = -1;
    return {};
  }
  if (exitCode) *exitCode = p.exitCode();
  return QString::fromUtf8(p.readAllStandardOutput());
}

QString Desktop::runIn(const QProcessEnvironment& env, const QString& program,
                       const QStringList& args, int* exitCode) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(program, args);
  if (!p.waitForFinished(20000)) {
    p.kill();
    p.waitForFinished(1000);
    if (exitCode) *exitCode = -1;
    return {};
  }
  // Unlike run, a crash is told apart here, as exitCode() means nothing after one.
  if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList Desktop::storedLines() {
  QStringList lines =
      env_.readDomainFile(kestrelle::kBundleIdentifier).toMap().value("lineAfter").toStringList();
  lines.sort();
  return lines;
}

QString Desktop::dockCommand(const QStringList& args, int* exitCode) const {
  return run(KESTRELLE_DOCK_BIN, args, exitCode);
}

std::vector<Desktop::Item> Desktop::listDock() const {
  int code = 0;
  const QString out = dockCommand({"--list"}, &code);
  std::vector<Item> items;
  if (code != 0) return items;
  for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
    const QStringList f = line.split('\t');
    // A line holds key, subrole, x, y, width and height, split by tabs. Empty fields keep their
    // place, so an item without a subrole still counts six.
    if (f.size() != 6) continue;
    items.push_back(
        {f[0], f[1], QRectF(f[2].toDouble(), f[3].toDouble(), f[4].toDouble(), f[5].toDouble())});
  }
  return items;
}

std::optional<Desktop::Item> Desktop::item(const QString& key) const {
  for (const Item& i : listDock()) {
    if (i.key == key) return i;
  }
  return std::nullopt;
}

std::vector<kestrelle::DockItem> Desktop::dockItems() const {
  std::vector<kestrelle::DockItem> items;
  for (const Item& i : listDock()) {
    kestrelle::DockItem item;
    item.key = i.key;
    item.subrole = i.subrole;
    item.frame = i.frame;
    items.push_back(item);
  }
  return items;
}

qint64 Desktop::dockPid() const {
  return kestrelle::DockProcess::runningPid().value_or(0);
}

bool Desktop::signalDock(int signal, qint64 pid) const {
  if (pid == 0) pid = dockPid();
  // Refuses init, the test itself and the values that kill takes for groups.
  if (pid <= 1 || pid == ::getpid()) return false;
  return ::kill(static_cast<pid_t>(pid), signal) == 0;
}

// Move and resize calls do not disturb each other, so the order of xdotool's lines does not
// matter. If it prints nothing, the result is a null rectangle.
QRect Desktop::geometryOf(const QString& id) const {
  const QString shell = run("xdotool", {"getwindowgeometry", "--shell", id});
  QRect r;
  for (const QString& line : shell.split('\n', Qt::SkipEmptyParts)) {
    const QStringList kv = line.split('=');
    if (kv.size() != 2) continue;
    const int v = kv[1].toInt();
    if (kv[0] == "X") r.moveLeft(v);
    if (kv[0] == "Y") r.moveTop(v);
    if (kv[0] == "WIDTH") r.setWidth(v);
    if (kv[0] == "HEIGHT") r.setHeight(v);
  }
  return r;
}

std::optional<QRect> Desktop::windowGeometry(const QString& title) const {
  // Escaped and anchored, since xdotool takes a regular expression: "a.b" must not match "axb" or
  // a longer title.
  const QString pattern = '^' + QRegularExpression::escape(title) + '$';
  QStringList ids = run("xdotool", {"search", "--onlyvisible", "--name", pattern})
                        .split('\n', Qt::SkipEmptyParts);
  // mutter 44 and later frame a client in a window of mutter-x11-frames that carries the same
  // title: the client's own is the one meant.
  if (ids.size() > 1) {
    const QStringList frames =
        run("xdotool", {"search", "--onlyvisible", "--classname", "^mutter-x11-frames$"})
            .split('\n', Qt::SkipEmptyParts);
    ids.removeIf([&](const QString& id) { return frames.contains(id); });
  }
  // Several windows left with one title are ambiguous, and none is picked.
  if (ids.size() != 1) return std::nullopt;
  return geometryOf(ids.first());
}

std::optional<QRect> Desktop::appWindowGeometry(const QString& title) const {
  for (const QString& id : run("xdotool", {"search", "--onlyvisible", "--classname", "kestrelle"})
                               .split('\n', Qt::SkipEmptyParts)) {
    if (run("xdotool", {"getwindowname", id}).trimmed() != title) continue;
    return geometryOf(id);
  }
  return std::nullopt;
}

QStringList Desktop::visibleTitles(const QString& prefix) const {
  const QString pattern = '^' + QRegularExpression::escape(prefix);
  QStringList titles;
  for (const QString& id : run("xdotool", {"search", "--onlyvisible", "--name", pattern})
                               .split('\n', Qt::SkipEmptyParts)) {
    titles.append(run("xdotool", {"getwindowname", id}).trimmed());
  }
  return titles;
}

QStringList Desktop::stackingTitles() const {
  // xdotool prints ids in decimal and xwininfo in hex, so they are compared as numbers: 0x400006
  // is 4194310.
  QSet<qulonglong> visible;
  for (const QString& id :
       run("xdotool", {"search", "--onlyvisible", "--name", "."}).split('\n', Qt::SkipEmptyParts))
    visible.insert(id.toULongLong());
  // xwininfo lists the root window's children top-most first: `0x400006 "title": (...)`.
  static const QRegularExpression child(QStringLiteral(R"re(^\s+0x([0-9a-f]+) "(.*)": \()re"));
  QStringList titles;
  for (const QString& line :
       run("xwininfo", {"-root", "-children"}).split('\n', Qt::SkipEmptyParts)) {
    const QRegularExpressionMatch m = child.match(line);
    if (m.hasMatch() && visible.contains(m.captured(1).toULongLong(nullptr, 16)))
      titles.append(m.captured(2));
  }
  return titles;
}

std::vector<Desktop::Window> Desktop::visibleWindows() const {
  std::vector<Window> windows;
  for (const QString& id :
       run("xdotool", {"search", "--onlyvisible", "--name", ""}).split('\n', Qt::SkipEmptyParts)) {
    windows.push_back({run("xdotool", {"getwindowname", id}).trimmed(), geometryOf(id)});
  }
  return windows;
}

void Desktop::xdotool(const QStringList& args) const {
  run("xdotool", args);
}

// This instance is tracked neither in app_ nor in processes_; if it outlasts the timeout, run
// kills it.
int Desktop::launchAppAgain(int timeoutMs, const QStringList& args) const {
  int code = -1;
  run(KESTRELLE_BIN, args, &code, timeoutMs);
  return code;
}

QImage Desktop::screenshot() const {
  // Every shot reuses this file, but the returned image is loaded into memory, so earlier ones
  // stay as they were.
  const QString path = env_.root() + "/screen.png";
  run("import", {"-display", QStringLiteral(":%1").arg(display_), "-window", "root", path});
  return QImage(path);
}

// The predicate is tried at least once, even with a timeout of zero. The thread sleeps between
// tries without handling Qt events, so a predicate must not depend on a signal or timer. The clock
// is read only between tries, so a slow predicate can overrun the limit.
bool Desktop::waitFor(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
  QElapsedTimer t;
  t.start();
  for (;;) {
    if (predicate()) return true;
    if (t.elapsed() > timeout.count()) return false;
    QThread::msleep(50);
  }
}

std::optional<QRect> Desktop::workArea() const {
  int status = -1;
  // "_NET_WORKAREA(CARDINAL) = 0, 32, 1440, 868, ..."
  const QString out = run("xprop", {"-root", "_NET_WORKAREA"}, &status);
  const qsizetype equals = out.indexOf('=');
  if (status != 0 || equals < 0) return std::nullopt;
  const QStringList fields = out.mid(equals + 1).split(',', Qt::SkipEmptyParts);
  if (fields.size() < 4) return std::nullopt;
  // The first four numbers belong to the first desktop: "0, 32, 1440, 868" is an area of 1440x868
  // that starts 32 pixels from the top.
  return QRect(fields[0].trimmed().toInt(), fields[1].trimmed().toInt(),
               fields[2].trimmed().toInt(), fields[3].trimmed().toInt());
}
