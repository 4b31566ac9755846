// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "plank_desktop.h"

#include <functional>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QVariantMap>

// Qt's `signals` keyword would rename a member of a GIO structure.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")
#include <sys/prctl.h>
#include <unistd.h>
#include <csignal>

#include "settings/paths.h"

namespace {

const char kSchemaPath[] = "net.launchpad.plank.dock.settings:/net/launchpad/plank/docks/dock1/";

// A session of its own, so that a signal to the test's process group (a terminal's Ctrl-C) is
// not also Plank's or the bus's, and an end with the test however the test ends.
void detach() {
  ::setsid();
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

// The largest picture of an icon the installed themes hold (their folders are named by size,
// 48x48); empty when none does.
QString themedIcon(const QString& name) {
  static const QRegularExpression size(QStringLiteral("/(\\d+)x\\d+/"));
  QString best;
  int bestSize = 0;
  QDirIterator it(QStringLiteral("/usr/share/icons"), {name + ".png"}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const int s = size.match(path).captured(1).toInt();
    if (s > bestSize) {
      best = path;
      bestSize = s;
    }
  }
  return best;
}

}  // namespace

const QList<PlankDesktop::App>& PlankDesktop::defaultApps() {
  static const QList<App> apps = {{"mail", "mail-read"},
                                  {"web", "web-browser"},
                                  {"files", "user-home"},
                                  {"term", "utilities-terminal"}};
  return apps;
}

QString PlankDesktop::sessionName(Session session) {
  switch (session) {
    case Session::Xcompmgr:
      return QStringLiteral("xcompmgr");
    case Session::XfceComposited:
      return QStringLiteral("xfwm4-compositor");
    case Session::Xfce:
      return QStringLiteral("xfwm4");
    case Session::XfceTray:
      return QStringLiteral("xfwm4-tray");
    case Session::Openbox:
      return QStringLiteral("openbox");
    case Session::Mutter:
      return QStringLiteral("mutter");
    case Session::Marco:
      return QStringLiteral("marco");
    case Session::Plasma:
      return QStringLiteral("plasma");
  }
  return {};
}

PlankDesktop::PlankDesktop(Icons icons, const QList<App>& apps, Session session, int monitors)
    : desktop_(session == Session::Xcompmgr, QSize(1440, 900), monitors), apps_(apps) {
  if (!desktop_.ok()) return;
  env_ = desktop_.environment();
  const QString root = desktop_.env().root();
  QDir().mkpath(root + "/home");
  env_.insert("HOME", root + "/home");
  env_.insert("XDG_CACHE_HOME", root + "/home/.cache");
  env_.insert("NO_AT_BRIDGE", "1");
  env_.remove("GSETTINGS_BACKEND");
  bus_.setProcessEnvironment(env_);
  bus_.setChildProcessModifier(detach);
  bus_.start("dbus-daemon", {"--session", "--print-address", "--nofork"});
  if (!bus_.waitForStarted(5000)) return;
  while (!bus_.canReadLine() && bus_.waitForReadyRead(5000)) {
  }
  address_ = QString::fromUtf8(bus_.readLine()).trimmed();
  env_.insert("DBUS_SESSION_BUS_ADDRESS", address_);
  // This process reads Plank's settings through GIO too, on the same bus and folders, and the
  // programs the Desktop starts (kestrelle) find Plank there. GIO ends a process whose session
  // bus goes away; this bus goes away before this process does.
  qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
  // GIO shares one connection per bus only while someone holds it: this object holds it until
  // the bus is gone, so dconf's reader takes this one rather than making its own.
  gio_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (gio_) g_dbus_connection_set_exit_on_close(gio_, FALSE);
  writeLaunchers(icons);
  if (!startSession(session)) address_.clear();
}

PlankDesktop::~PlankDesktop() {
  stopPlank();
  endPrograms();
  QDBusConnection::disconnectFromBus(QStringLiteral("plank-e2e"));
  bus_.terminate();
  if (!bus_.waitForFinished(3000)) {
    bus_.kill();
    bus_.waitForFinished(2000);
  }
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  if (gio_) g_object_unref(gio_);
}

QDBusConnection PlankDesktop::bus() {
  return QDBusConnection::connectToBus(address_, QStringLiteral("plank-e2e"));
}

QString PlankDesktop::desktopFile(const QString& app) const {
  return qEnvironmentVariable("XDG_DATA_HOME") + "/applications/" + app + ".desktop";
}

QStringList PlankDesktop::apps() const {
  QStringList names;
  for (const App& app : apps_) names.append(app.name);
  return names;
}

void PlankDesktop::startPlank() {
  plank_.setProcessEnvironment(env_);
  plank_.setChildProcessModifier(detach);
  plank_.setProcessChannelMode(QProcess::ForwardedOutputChannel);
  plank_.setStandardErrorFile(QProcess::nullDevice());
  plank_.start("plank", {});
  plank_.waitForStarted(5000);
}

void PlankDesktop::stopPlank() {
  if (plank_.state() == QProcess::NotRunning) return;
  plank_.terminate();  // SIGTERM to Plank's own pid
  if (!plank_.waitForFinished(3000)) {
    plank_.kill();
    plank_.waitForFinished(2000);
  }
}

void PlankDesktop::startKestrelle(const QStringList& lines) {
  QVariantMap prefs{{"welcomeShown", true}};
  if (!lines.isEmpty()) prefs.insert("lineAfter", lines);
  desktop_.env().writeDomainFile(kestrelle::kBundleIdentifier, prefs);
  desktop_.startApp();
}

std::optional<QRect> PlankDesktop::statusItem(std::chrono::milliseconds timeout) {
  std::optional<QRect> item;
  Desktop::waitFor([&] { return bool(item = desktop_.windowGeometry("kestrelle-status")); },
                   timeout);
  return item;
}

bool PlankDesktop::signalPlank(int signal) {
  return plank_.state() == QProcess::Running && plank_.processId() > 1 &&
         ::kill(static_cast<pid_t>(plank_.processId()), signal) == 0;
}

bool PlankDesktop::set(const QString& key, const QString& value) const {
  QProcess p;
  p.setProcessEnvironment(env_);
  p.start("gsettings", {"set", kSchemaPath, key, value});
  return p.waitForFinished(10000) && p.exitCode() == 0;
}

bool PlankDesktop::atBottom(const QString& hideMode, bool zoom) const {
  return set("hide-mode", hideMode) && set("zoom-enabled", zoom ? "true" : "false") &&
         set("position", "'bottom'") && set("icon-size", "48");
}

std::optional<QRect> PlankDesktop::dockWindow() const {
  QProcess search;
  search.setProcessEnvironment(env_);
  search.start("xdotool", {"search", "--onlyvisible", "--class", "plank"});
  search.waitForFinished(5000);
  std::optional<QRect> best;
  for (const QString& id :
       QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
    QProcess geo;
    geo.setProcessEnvironment(env_);
    geo.start("xdotool", {"getwindowgeometry", "--shell", id});
    geo.waitForFinished(5000);
    QRect r;
    for (const QString& line :
         QString::fromUtf8(geo.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
      const QStringList kv = line.split('=');
      if (kv.size() != 2) continue;
      if (kv[0] == "X") r.moveLeft(kv[1].toInt());
      if (kv[0] == "Y") r.moveTop(kv[1].toInt());
      if (kv[0] == "WIDTH") r.setWidth(kv[1].toInt());
      if (kv[0] == "HEIGHT") r.setHeight(kv[1].toInt());
    }
    if (!best || r.width() * r.height() > best->width() * best->height()) best = r;
  }
  return best;
}

QProcess* PlankDesktop::startProgram(const QString& program, const QStringList& args,
                                     const QString& errorFile) {
  auto process = std::make_unique<QProcess>();
  process->setProcessEnvironment(env_);
  process->setChildProcessModifier(detach);
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(errorFile.isEmpty() ? QProcess::nullDevice() : errorFile);
  process->start(program, args);
  process->waitForStarted(5000);
  programs_.push_back(std::move(process));
  return programs_.back().get();
}

std::optional<QRect> PlankDesktop::panelBar() const {
  std::optional<QRect> bar;
  Desktop::waitFor(
      [&] {
        for (const Desktop::Window& w : desktop_.visibleWindows()) {
          // Xfce's panel, or Plasma's (its desktop window is a "Plasma" too, as tall as the
          // screen).
          if ((w.title == "xfce4-panel" || (w.title == "Plasma" && w.geometry.height() < 100)) &&
              w.geometry.width() > 100)
            bar = w.geometry;
        }
        return bar.has_value();
      },
      std::chrono::seconds(10));
  return bar;
}

QString PlankDesktop::sessionLog() const {
  QFile log(wmLog_);
  return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

void PlankDesktop::endPrograms() {
  // A panel before its window manager.
  Desktop::endNewestFirst(programs_);
  programs_.clear();
}

QString PlankDesktop::run(const QString& program, const QStringList& args) const {
  QProcess p;
  p.setProcessEnvironment(env_);
  p.start(program, args);
  if (!p.waitForFinished(10000)) {
    p.kill();
    p.waitForFinished(1000);
    return {};
  }
  return p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

bool PlankDesktop::startSession(Session session) {
  QString wm;
  QStringList wmArgs;
  QString panel;
  switch (session) {
    case Session::Xcompmgr:
      return true;
    case Session::XfceComposited:
    case Session::Xfce:
    case Session::XfceTray: {
      wm = "xfwm4";
      wmArgs = {session == Session::Xfce ? "--compositor=off" : "--compositor=on"};
      panel = "xfce4-panel";
      // One panel at the top: Xfce's default second panel would sit at the bottom, where Plank
      // is, and its default layout asks on first start which one to use. With a task list and a
      // tray; or for a tray test only the tray, after a separator that takes the room, so that
      // nothing but a new tray icon changes the bar.
      const bool trayOnly = session == Session::XfceTray;
      const QString plugins =
          trayOnly
              ? QStringLiteral(R"(    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-2" type="string" value="systray"/>
)")
              : QStringLiteral(
                    R"(    <property name="plugin-1" type="string" value="applicationsmenu"/>
    <property name="plugin-2" type="string" value="tasklist"/>
    <property name="plugin-3" type="string" value="systray"/>
)");
      desktop_.env().writeRawFile(qEnvironmentVariable("XDG_CONFIG_HOME") +
                                      "/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml",
                                  QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="%1"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>%2
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
%3  </property>
</channel>
)")
                                      .arg(trayOnly ? 28 : 26)
                                      .arg(trayOnly ? QString() : QStringLiteral(R"(
        <value type="int" value="3"/>)"))
                                      .arg(plugins)
                                      .toUtf8());
      break;
    }
    case Session::Openbox:
      wm = "openbox";
      wmArgs = {"--sm-disable"};
      panel = "tint2";
      // tint2's default panel sits at the bottom, where Plank is: at the top here.
      desktop_.env().writeRawFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/tint2/tint2rc",
                                  "panel_items = TS\npanel_position = top center horizontal\n"
                                  "panel_size = 100% 30\nsystray_padding = 2 2 2\n"
                                  "task_text = 1\n");
      break;
    case Session::Mutter:
      wm = "mutter";
      wmArgs = {"--x11", "--replace", "--sm-disable"};
      break;
    case Session::Marco:
      wm = "marco";
      wmArgs = {"--replace", "--composite", "--sm-disable"};
      break;
    case Session::Plasma:
      wm = "kwin_x11";
      wmArgs = {"--replace"};
      panel = "plasmashell";
      // plasmashell tells the splash screen of its progress; with no session around it, the bus
      // would start a waiter for the splash's name that outlives the desktop by a minute.
      bus().registerService(QStringLiteral("org.kde.KSplash"));
      break;
  }
  wmLog_ = desktop_.env().root() + "/wm.log";
  // A program of the session that has not come up in time on a loaded machine (seen once in CI:
  // xfwm4 or its panel, without a word) is ended and started once more before the session counts
  // as failed.
  auto bringUp = [&](const QString& program, const QStringList& args, const QString& log,
                     const std::function<bool()>& up) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      QProcess* process = startProgram(program, args, log);
      if (Desktop::waitFor(up, std::chrono::milliseconds(15000))) return true;
      process->kill();
      process->waitForFinished(2000);
    }
    return false;
  };
  // The window manager is in charge once it names itself on the root window.
  if (!bringUp(wm, wmArgs, wmLog_, [&] { return !run("wmctrl", {"-m"}).isEmpty(); })) return false;
  if (panel.isEmpty()) return true;
  if (!bringUp(panel, {}, {}, [&] {
        return !run("xdotool", {"search", "--onlyvisible", "--classname", panel}).isEmpty();
      }))
    return false;
  // Plasma's session start has kded load its modules; the tray's watcher is one of them.
  if (session == Session::Plasma)
    return !run("dbus-send", {"--session", "--print-reply", "--dest=org.kde.kded5", "/kded",
                              "org.kde.kded5.loadModule", "string:statusnotifierwatcher"})
                .isEmpty();
  return true;
}

qulonglong PlankDesktop::startPlainWindow() {
  startProgram("display", {"-title", "kestrelle-e2e-fullscreen", "-size", "320x200", "xc:blue"});
  qulonglong id = 0;
  Desktop::waitFor(
      [&] {
        const QStringList ids =
            run("xdotool", {"search", "--onlyvisible", "--name", "^kestrelle-e2e-fullscreen$"})
                .split('\n', Qt::SkipEmptyParts);
        id = ids.isEmpty() ? 0 : ids.first().toULongLong();
        return id != 0;
      },
      std::chrono::milliseconds(10000));
  return id;
}

void PlankDesktop::setFullscreen(qulonglong window, bool on) const {
  run("wmctrl", {"-i", "-r", QString::number(window), "-b",
                 on ? QStringLiteral("add,fullscreen") : QStringLiteral("remove,fullscreen")});
}

void PlankDesktop::writeLaunchers(Icons icons) {
  const QString root = desktop_.env().root();
  const QString apps = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
  const QString launchers = qEnvironmentVariable("XDG_CONFIG_HOME") + "/plank/dock1/launchers";
  QDir().mkpath(apps);
  QDir().mkpath(launchers);
  QStringList items;
  int index = 0;
  for (const App& app : apps_) {
    QString icon = icons == Icons::Themed ? themedIcon(app.iconName) : QString();
    if (icon.isEmpty()) {
      // Red for the tests; without the theme, a hue of its own for each launcher.
      icon = root + '/' + app.name + ".png";
      QImage square(128, 128, QImage::Format_RGB32);
      square.fill(icons == Icons::RedSquares
                      ? QColor(255, 0, 0)
                      : QColor::fromHsv((index * 360 / int(apps_.size()) + 200) % 360, 160, 200));
      square.save(icon);
    }
    ++index;
    desktop_.env().writeRawFile(apps + '/' + app.name + ".desktop",
                                ("[Desktop Entry]\nType=Application\nName=" + app.name +
                                 "\nExec=/bin/true\nIcon=" + icon + "\n")
                                    .toUtf8());
    desktop_.env().writeRawFile(
        launchers + '/' + app.name + ".dockitem",
        ("[PlankDockItemPreferences]\nLauncher=file://" + desktopFile(app.name) + "\n").toUtf8());
    items.append('\'' + app.name + ".dockitem'");
  }
  // Plank's order is this list's, read when it starts.
  set("dock-items", '[' + items.join(',') + ']');
}
