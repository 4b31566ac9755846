#include "xfce_session.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <sys/prctl.h>
#include <unistd.h>
#include <csignal>

using namespace std::chrono_literals;

namespace {

// A session of its own, so that a signal to the test's process group is not also theirs, and an
// end with the test however the test ends.
void detach() {
  ::setsid();
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

constexpr int kBarHeight = 28;

}  // namespace

XfceSession::XfceSession(Desktop& desktop, bool compositor) : desktop_(desktop) {
  if (!desktop_.ok()) return;
  env_ = desktop_.environment();
  const QString root = desktop_.env().root();
  QDir().mkpath(root + "/home");
  env_.insert("HOME", root + "/home");
  env_.insert("XDG_CACHE_HOME", root + "/home/.cache");
  env_.insert("NO_AT_BRIDGE", "1");
  env_.remove("SESSION_MANAGER");
  writePanelConfig();
  QProcess* bus = start("dbus-daemon", {"--session", "--print-address", "--nofork"});
  if (!bus->waitForStarted(5000)) return;
  while (!bus->canReadLine() && bus->waitForReadyRead(5000)) {
  }
  const QString address = QString::fromUtf8(bus->readLine()).trimmed();
  if (address.isEmpty()) return;
  env_.insert("DBUS_SESSION_BUS_ADDRESS", address);
  // kestrelle, started by the Desktop, finds the panel's tray on this bus.
  qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
  start("xfwm4", {compositor ? "--compositor=on" : "--compositor=off"});
  QThread::msleep(500);
  start("xfce4-panel", {});
  Desktop::waitFor(
      [&] {
        for (const Desktop::Window& w : desktop_.visibleWindows()) {
          if (w.title == "xfce4-panel" && w.geometry.width() > 100) bar_ = w.geometry;
        }
        return bar_.has_value();
      },
      10s);
}

XfceSession::~XfceSession() {
  // Newest first: the panel, the window manager, the bus.
  for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) {
    QProcess& p = **it;
    if (p.state() == QProcess::NotRunning) continue;
    p.terminate();
    if (!p.waitForFinished(3000)) {
      p.kill();
      p.waitForFinished(2000);
    }
  }
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

QProcess* XfceSession::start(const QString& program, const QStringList& args) {
  auto p = std::make_unique<QProcess>();
  p->setProcessEnvironment(env_);
  p->setChildProcessModifier(detach);
  // The bus prints its address; the others' chatter is not the test's.
  if (program != "dbus-daemon") {
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
  }
  p->start(program, args);
  p->waitForStarted(5000);
  processes_.push_back(std::move(p));
  return processes_.back().get();
}

// One bar along the top, a separator that takes the room and the tray at the right end: the
// panel's default layout asks on first start which one to use, and brings plugins not installed.
void XfceSession::writePanelConfig() const {
  const QString dir = qEnvironmentVariable("XDG_CONFIG_HOME") + "/xfce4/xfconf/xfce-perchannel-xml";
  QDir().mkpath(dir);
  QFile file(dir + "/xfce4-panel.xml");
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write(QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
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
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-2" type="string" value="systray"/>
  </property>
</channel>
)")
                 .arg(kBarHeight)
                 .toUtf8());
}
