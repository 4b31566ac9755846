// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "cinnamon_rig.h"

#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

#include <sys/prctl.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>

#include "platform/cinnamon/cinnamon_eval.h"
#include "settings/paths.h"

namespace {

using kestrelle::Cinnamon::Button;
using kestrelle::Cinnamon::WindowList;

// The applet's instance in Cinnamon's default panel layout.
const char kListInstance[] = "2";
// Evaluates inside the shell to the first running instance of the window list. pin and unpin put
// it in front of a method call and hand the whole to eval.
const char kApplet[] =
    "imports.ui.appletManager.getRunningInstancesForUuid('grouped-window-list@cinnamon.org')[0]";

// A session of its own, so that a signal to the test's process group (a terminal's Ctrl-C) is
// not also the shell's or a bus's, and an end with the test however the test ends.
void detach() {
  ::setsid();
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

// Starts a private bus and gives its address, or an empty string when the daemon did not start or
// printed nothing. With --nofork the daemon stays the QProcess's own child, so end() can stop it.
QString startBus(QProcess& bus, const QProcessEnvironment& env) {
  bus.setProcessEnvironment(env);
  bus.setChildProcessModifier(detach);
  bus.setStandardErrorFile(QProcess::nullDevice());
  bus.start("dbus-daemon", {"--session", "--print-address", "--nofork"});
  if (!bus.waitForStarted(5000)) return {};
  // The address comes as one line on standard output. Each wait lasts up to 5 s, and the loop also
  // ends when a wait fails, so a silent daemon cannot hang the test.
  while (!bus.canReadLine() && bus.waitForReadyRead(5000)) {
  }
  return QString::fromUtf8(bus.readLine()).trimmed();
}

// Asks with SIGTERM first and kills only after 5 s, so it can block for about 7 s. A process that
// is not running is left alone.
void end(QProcess& p) {
  if (p.state() == QProcess::NotRunning) return;
  p.terminate();
  if (!p.waitForFinished(5000)) {
    p.kill();
    p.waitForFinished(2000);
  }
}

}  // namespace

// `missing` is written even when nothing lacks, and is then empty: the suite skips its tests on a
// non-empty text. display is what openWindow runs, wmctrl what setFullscreen runs.
bool CinnamonDesktop::available(QString* missing) {
  QStringList lacking;
  for (const char* program :
       {"cinnamon", "dbus-daemon", "gsettings", "xdotool", "display", "wmctrl"})
    if (QStandardPaths::findExecutable(program).isEmpty()) lacking << program;
  if (missing) *missing = lacking.join(", ");
  return lacking.isEmpty();
}

// The order here is the order of the pins. The tests lean on it: five buttons, Notes last with no
// gap after it.
const QList<CinnamonDesktop::App>& CinnamonDesktop::defaultApps() {
  static const QList<App> apps = {{"mail", "Mail", "GTK;Network;Email;"},
                                  {"web", "Web", "Network;WebBrowser;"},
                                  {"files", "Files", "System;FileManager;"},
                                  {"term", "Term", "System;TerminalEmulator;"},
                                  {"notes", "Notes", "Utility;TextEditor;"}};
  return apps;
}

// Returns early when the display or either bus fails. bus_ is then never connected, so eval and
// all that reads the panel through it report failure.
CinnamonDesktop::CinnamonDesktop(const QList<App>& apps) : desktop_(false), apps_(apps) {
  if (!desktop_.ok()) return;
  env_ = desktop_.environment();
  root_ = desktop_.env().root();
  QDir().mkpath(root_ + "/home/.cache");
  env_.insert("HOME", root_ + "/home");
  env_.insert("XDG_CACHE_HOME", root_ + "/home/.cache");
  env_.insert("XDG_SESSION_TYPE", "x11");
  env_.insert("XDG_CURRENT_DESKTOP", "X-Cinnamon");
  // The gsettings program and the shell are separate processes and must share a stored backend.
  // With the memory backend, for one, a value set by setPanel would end with the gsettings
  // process.
  env_.remove("GSETTINGS_BACKEND");
  env_.remove("NO_AT_BRIDGE");
  env_.remove("DBUS_SYSTEM_BUS_ADDRESS");
  // Started only once HOME and the cache directory are in env_, because services that a bus
  // activates inherit the bus's environment.
  session_ = startBus(sessionBus_, env_);
  system_ = startBus(systemBus_, env_);
  if (session_.isEmpty() || system_.isEmpty()) return;
  env_.insert("DBUS_SESSION_BUS_ADDRESS", session_);
  env_.insert("DBUS_SYSTEM_BUS_ADDRESS", system_);
  // Kestrelle, started by the Desktop, finds the shell there.
  qputenv("DBUS_SESSION_BUS_ADDRESS", session_.toUtf8());
  // A named connection to this bus's address, apart from Qt's shared session connection, which the
  // destructor can drop by its name.
  bus_ = QDBusConnection::connectToBus(session_, QStringLiteral("cinnamon-rig"));

  QDir().mkpath(qEnvironmentVariable("XDG_DATA_HOME") + "/applications");
  QJsonArray pinned;
  for (const App& app : apps_) {
    const QString icon = root_ + '/' + app.id + ".png";
    QImage square(128, 128, QImage::Format_RGB32);
    square.fill(QColor(255, 0, 0));
    square.save(icon);
    // A click that gets through starts nothing that lasts: it leaves a mark.
    desktop_.env().writeRawFile(
        desktopFile(app.id),
        ("[Desktop Entry]\nType=Application\nName=" + app.name + "\nExec=touch " + root_ +
         "/launched-" + app.id + "\nIcon=" + icon + "\nCategories=" + app.categories + "\n")
            .toUtf8());
    pinned.append(app.id + ".desktop");
  }
  // The applet fills in the rest of its settings from its schema at its first start.
  const QJsonObject settings{
      {"pinned-apps",
       QJsonObject{{"type", "generic"}, {"default", QJsonArray()}, {"value", pinned}}}};
  // Has to be in place before startShell, so that the applet finds these pins at its first start.
  // pinnedInFile reads the same path back: "pinned-apps", then "value".
  desktop_.env().writeRawFile(settingsFile(), QJsonDocument(settings).toJson());
}

// Clients go before what they are connected to: Kestrelle, the window and the shell, then the
// rig's own connection, and the two buses last.
CinnamonDesktop::~CinnamonDesktop() {
  stopKestrelle();
  closeWindow();
  stopShell();
  if (bus_) QDBusConnection::disconnectFromBus(bus_->name());
  // The services the session bus started (dconf and whatever the shell asked for) end with it.
  end(systemBus_);
  end(sessionBus_);
  // Undoes the constructor's qputenv, so that nothing later in this process looks for a bus that
  // has ended.
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// This full path is also the line's key: startKestrelle stores it in "lineAfter", and the line's
// window title ends with it. Nothing checks that the file exists.
QString CinnamonDesktop::desktopFile(const QString& id) const {
  return qEnvironmentVariable("XDG_DATA_HOME") + "/applications/" + id + ".desktop";
}

QString CinnamonDesktop::settingsFile() const {
  return qEnvironmentVariable("XDG_CONFIG_HOME") +
         "/cinnamon/spices/grouped-window-list@cinnamon.org/" + kListInstance + ".json";
}

// The code starts at -1, so a run that reports no exit code counts as a failure.
bool CinnamonDesktop::gsettings(const QString& key, const QString& value) const {
  int code = -1;
  run("gsettings", {"set", "org.cinnamon", key, value}, &code);
  return code == 0;
}

// Both settings name the panel by the same id, 1. setPanel("left", 56) writes ['1:0:left'] and
// then ['1:56']; the height is not tried when the edge could not be set.
bool CinnamonDesktop::setPanel(const QString& edge, int size) {
  return gsettings("panels-enabled", QStringLiteral("['1:0:%1']").arg(edge)) &&
         gsettings("panels-height", QStringLiteral("['1:%1']").arg(size));
}

// True once the panel shows at least one button for each pinned app, not merely when the process
// runs. After a timeout the shell is left running, and stopShell or the next start ends it.
bool CinnamonDesktop::startShell(std::chrono::milliseconds timeout) {
  stopShell();
  QElapsedTimer clock;
  clock.start();
  shell_ = std::make_unique<QProcess>();
  shell_->setProcessEnvironment(env_);
  shell_->setChildProcessModifier(detach);
  shell_->setStandardOutputFile(QProcess::nullDevice());
  // Appended, so the log of a shell that was replaced is kept through a restart.
  shell_->setStandardErrorFile(root_ + "/cinnamon.log", QIODevice::Append);
  shell_->start("cinnamon", {"--replace"});
  if (!shell_->waitForStarted(5000)) return false;
  // Until the new shell answers Eval, buttons() is empty and the wait goes on.
  const bool up =
      Desktop::waitFor([&] { return buttons().size() >= std::size_t(apps_.size()); }, timeout);
  lastStartMs_ = clock.elapsed();
  return up;
}

void CinnamonDesktop::stopShell() {
  if (shell_) end(*shell_);
  shell_.reset();
}

// Eval answers with two values, whether the script succeeded and its result as text. No bus, an
// error, no answer within 5 s or a failed script all give false and leave `result` untouched.
bool CinnamonDesktop::eval(const QString& script, QString* result) const {
  if (!bus_) return false;
  QDBusMessage call =
      QDBusMessage::createMethodCall("org.Cinnamon", "/org/Cinnamon", "org.Cinnamon", "Eval");
  call.setArguments({script});
  const QDBusMessage answer = bus_->call(call, QDBus::Block, 5000);
  if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().size() != 2 ||
      !answer.arguments()[0].toBool())
    return false;
  if (result) *result = answer.arguments()[1].toString();
  return true;
}

std::optional<std::vector<WindowList>> CinnamonDesktop::lists() const {
  QString json;
  if (!eval(kestrelle::Cinnamon::readScript(), &json)) return std::nullopt;
  return kestrelle::Cinnamon::decodeLists(json.toUtf8());
}

// The first list's visible buttons in their order on the screen, so that neighbours here are
// neighbours on the panel, which centredInGaps needs. A failed read gives an empty vector, which
// callers that wait for a count take as not yet.
std::vector<Button> CinnamonDesktop::buttons() const {
  const auto now = lists();
  if (!now || now->empty()) return {};
  std::vector<Button> shown;
  for (const Button& b : now->front().buttons)
    if (b.shown && b.box.width() > 0) shown.push_back(b);
  const bool along = kestrelle::Cinnamon::horizontal(now->front().side);
  std::stable_sort(shown.begin(), shown.end(), [along](const Button& a, const Button& b) {
    return along ? a.box.x() < b.box.x() : a.box.y() < b.box.y();
  });
  return shown;
}

// A file that cannot be opened and an empty one give the same empty result.
QByteArray CinnamonDesktop::settingsBytes() const {
  QFile file(settingsFile());
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads what the applet has saved, which can come later than what the panel shows. A missing key
// or malformed JSON gives an empty list.
QStringList CinnamonDesktop::pinnedInFile() const {
  QFile file(settingsFile());
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList ids;
  for (const QJsonValue& v : QJsonDocument::fromJson(file.readAll())
                                 .object()
                                 .value("pinned-apps")
                                 .toObject()
                                 .value("value")
                                 .toArray())
    ids << v.toString();
  return ids;
}

// True says that the shell ran the call, not that the button is there yet: wait on buttons() for
// that. `id` comes without ".desktop", here and in unpin.
bool CinnamonDesktop::pin(const QString& id) {
  // What "Pin to Panel" calls; the id is the test's own.
  return eval(QStringLiteral("%1.pinnedFavorites.addFavorite({appId: '%2.desktop', pos: -1})")
                  .arg(kApplet, id));
}

bool CinnamonDesktop::unpin(const QString& id) {
  // What "Unpin from Panel" calls.
  return eval(QStringLiteral("%1.pinnedFavorites.removeFavorite('%2.desktop')").arg(kApplet, id));
}

// Both centres are taken before the mouse button goes down, as the buttons may move during the
// drag. If either app has no button, nothing happens and nothing is reported.
void CinnamonDesktop::drag(const QString& id, const QString& ontoId) {
  const std::vector<Button> now = buttons();
  std::optional<QPointF> from, to;
  for (const Button& b : now) {
    if (b.app == id + ".desktop") from = b.box.center();
    if (b.app == ontoId + ".desktop") to = b.box.center();
  }
  if (!from || !to) return;
  const auto at = [](QPointF p) {
    return QStringList{QString::number(int(std::lround(p.x()))),
                       QString::number(int(std::lround(p.y())))};
  };
  desktop_.xdotool(QStringList{"mousemove"} + at(*from) +
                   QStringList{"sleep", "0.2", "mousedown", "1"});
  // Past the drag threshold, then over in steps, as a hand moves.
  for (int step = 1; step <= 6; ++step) {
    // From x 100 to x 220 the steps are 120, 140, 160, 180, 200 and 220, so the last one is on the
    // target itself.
    const QPointF p = *from + (*to - *from) * (step / 6.0);
    desktop_.xdotool(QStringList{"mousemove"} + at(p) + QStringList{"sleep", "0.08"});
  }
  desktop_.xdotool({"sleep", "0.3", "mouseup", "1"});
}

// Keeps one window at a time. True means that the program started; its window and its button on
// the panel may come later.
bool CinnamonDesktop::openWindow() {
  closeWindow();
  window_ = std::make_unique<QProcess>();
  window_->setProcessEnvironment(env_);
  window_->setStandardOutputFile(QProcess::nullDevice());
  window_->setStandardErrorFile(QProcess::nullDevice());
  window_->start("display", {"-title", "kestrelle-e2e-window", "-size", "320x200", "xc:blue"});
  return window_->waitForStarted(5000);
}

// Finds the window by the exact title openWindow gives it, waiting up to 10 s for it to show. True
// means that wmctrl took the request, so callers still wait for the panel to change.
bool CinnamonDesktop::setFullscreen(bool on) {
  QString id;
  Desktop::waitFor(
      [&] {
        // xdotool prints one id a line, and the first is taken. An empty output keeps the wait
        // going.
        id = run("xdotool", {"search", "--onlyvisible", "--name", "^kestrelle-e2e-window$"})
                 .section('\n', 0, 0);
        return !id.isEmpty();
      },
      std::chrono::seconds(10));
  if (id.isEmpty()) return false;
  int code = -1;
  run("wmctrl", {"-i", "-r", id, "-b", on ? "add,fullscreen" : "remove,fullscreen"}, &code);
  return code == 0;
}

void CinnamonDesktop::closeWindow() {
  if (window_) end(*window_);
  window_.reset();
}

// The settings are written before the program starts, so that it finds them at its first read.
// With no ids, "lineAfter" is left out altogether.
void CinnamonDesktop::startKestrelle(const QStringList& lineIds) {
  QVariantMap prefs{{"welcomeShown", true}};
  QStringList keys;
  for (const QString& id : lineIds) keys << desktopFile(id);
  if (!keys.isEmpty()) prefs.insert("lineAfter", keys);
  desktop_.env().writeDomainFile(kestrelle::kBundleIdentifier, prefs);
  QProcessEnvironment env;
  env.insert("QT_LOGGING_RULES", "kestrelle.cinnamon.debug=true");
  desktop_.startApp(0, {}, env);
}

void CinnamonDesktop::stopKestrelle() {
  desktop_.stopApp();
}

// True when each line's middle is within 1 pixel of its gap's middle along the panel, and of the
// icon's middle across it. The first mismatch ends the check and goes into `why`, which is left as
// it was on success.
bool CinnamonDesktop::centredInGaps(const QStringList& lineIds, QString* why) const {
  auto fail = [&](const QString& reason) {
    if (why) *why = reason;
    return false;
  };
  const auto now = lists();
  if (!now || now->empty()) return fail("no window list");
  const bool along = kestrelle::Cinnamon::horizontal(now->front().side);
  // A second read of the shell, which may already differ from the one above while the panel
  // changes. Callers repeat the whole check until it holds.
  const std::vector<Button> shown = buttons();
  for (const QString& id : lineIds) {
    const std::optional<QRect> line = desktop_.windowGeometry("kestrelle-line " + desktopFile(id));
    if (!line) return fail("no line after " + id);
    // QRectF keeps the half pixel: a line at x 10 and 5 wide has its middle at 12.5, where
    // QRect::center() would give 12.
    const QPointF middle = QRectF(*line).center();
    // The search stops at the last button without comparing it, since no gap follows it. Of five
    // buttons, i = 4 therefore means either the last app or one that is not there, and both fail
    // below.
    std::size_t i = 0;
    while (i + 1 < shown.size() && shown[i].app != id + ".desktop") ++i;
    if (i + 1 >= shown.size()) return fail("no button after " + id);
    const QRectF a = shown[i].box, b = shown[i + 1].box;
    // With one button ending at x 100 and the next starting at 110 the gap's middle is 105: a line
    // centred on 105.5 passes, one on 106.5 fails.
    const double gap = along ? (a.right() + b.left()) / 2 : (a.bottom() + b.top()) / 2;
    const double off = (along ? middle.x() : middle.y()) - gap;
    const double across =
        along ? middle.y() - shown[i].icon.center().y() : middle.x() - shown[i].icon.center().x();
    if (std::abs(off) > 1.0 || std::abs(across) > 1.0)
      return fail(QStringLiteral("the line after %1 at %2,%3 %4x%5 stands %6 off the gap's middle "
                                 "and %7 off the icon's")
                      .arg(id)
                      .arg(line->x())
                      .arg(line->y())
                      .arg(line->width())
                      .arg(line->height())
                      .arg(off)
                      .arg(across));
  }
  return true;
}

QStringList CinnamonDesktop::storedLines() {
  return desktop_.storedLines();
}

// Only the last 4000 bytes, enough for a failure message, and empty when there is no log to open.
QString CinnamonDesktop::shellLog() const {
  QFile log(root_ + "/cinnamon.log");
  return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll().right(4000)) : QString();
}

// Runs with the rig's environment, so that gsettings, xdotool and wmctrl reach its display and its
// buses, not those of the user's session.
QString CinnamonDesktop::run(const QString& program, const QStringList& args, int* exitCode) const {
  return Desktop::runIn(env_, program, args, exitCode);
}
