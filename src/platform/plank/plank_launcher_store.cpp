#include "platform/plank/plank_launcher_store.h"

#include <sys/types.h>
#include <unistd.h>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <cerrno>
#include <csignal>

#include "platform/plank/plank_reply.h"

namespace kestrelle::Plank {
namespace {

QString procPath(qint64 pid, const char* what) {
  return QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(what));
}

// A NUL-separated file of /proc as its parts.
QStringList nulSeparated(qint64 pid, const char* what) {
  QFile file(procPath(pid, what));
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList parts;
  for (const QByteArray& part : file.readAll().split('\0')) {
    if (!part.isEmpty()) parts.append(QString::fromLocal8Bit(part));
  }
  return parts;
}

// The state letter of /proc/PID/stat ('R', 'S', 'T', 'Z', …); 0 when the process is gone.
char state(qint64 pid) {
  QFile stat(procPath(pid, "stat"));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray line = stat.readAll();
  const qsizetype close = line.lastIndexOf(')');
  return close >= 0 && close + 2 < line.size() ? line.at(close + 2) : 0;
}

// Running, and not a zombie waiting for its parent.
bool alive(qint64 pid) {
  const char s = state(pid);
  return s != 0 && s != 'Z';
}

// Stopped by a signal or a debugger: a request to quit would wait until it runs again and then
// end it long after the sort gave up on it.
bool stopped(qint64 pid) {
  const char s = state(pid);
  return s == 'T' || s == 't';
}

bool ownsName(const QDBusConnection& bus) {
  const QDBusConnectionInterface* names = bus.interface();
  return names && names->isServiceRegistered(QString::fromLatin1(kService)).value();
}

template <typename Predicate>
bool waitUntil(Predicate done, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > timeoutMs) return false;
    QThread::msleep(10);
  }
  return true;
}

}  // namespace

LauncherStore::LauncherStore(QDBusConnection bus, const QString& dockName, int quitTimeoutMs)
    : bus_(bus), dockName_(dockName), settings_(dockName), quitTimeoutMs_(quitTimeoutMs) {}

std::optional<QStringList> LauncherStore::dockItems() {
  return settings_.dockItems();
}

bool LauncherStore::setDockItems(const QStringList& names) {
  return settings_.setDockItems(names);
}

QString LauncherStore::launchersFolder() const {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty()) config = QDir::homePath() + "/.config";
  return config + "/plank/" + dockName_ + "/launchers";
}

std::optional<LauncherSort::Process> LauncherStore::running() {
  const QDBusConnectionInterface* names = bus_.interface();
  if (!names) return std::nullopt;
  const QDBusReply<uint> pid = names->servicePid(QString::fromLatin1(kService));
  if (!pid.isValid() || pid.value() == 0) return std::nullopt;
  // Only this user's Plank: another's is not ours to end.
  if (QFileInfo(procPath(pid.value(), "")).ownerId() != ::getuid()) return std::nullopt;
  LauncherSort::Process process{
      .pid = pid.value(),
      .arguments = nulSeparated(pid.value(), "cmdline"),
      .environment = nulSeparated(pid.value(), "environ"),
      .workingDirectory = QFileInfo(procPath(pid.value(), "cwd")).symLinkTarget()};
  if (process.arguments.isEmpty()) return std::nullopt;
  return process;
}

LauncherStore::Restart LauncherStore::restart(const LauncherSort::Process& process) {
  // The same process still: a pid that is gone or now runs something else means Plank quit.
  if (!alive(process.pid) || nulSeparated(process.pid, "cmdline") != process.arguments)
    return Restart::Gone;
  if (stopped(process.pid)) return Restart::WouldNotQuit;
  const QString exe = QFileInfo(procPath(process.pid, "exe")).symLinkTarget();
  if (::kill(pid_t(process.pid), SIGTERM) != 0)
    return errno == ESRCH ? Restart::Gone : Restart::WouldNotQuit;
  if (!waitUntil([&] { return !alive(process.pid); }, quitTimeoutMs_)) return Restart::WouldNotQuit;
  // A new Plank finding the name still owned would hand over to the old one and leave.
  waitUntil([&] { return !ownsName(bus_); }, quitTimeoutMs_);

  QProcess plank;
  plank.setProgram(QFileInfo(exe).isExecutable() ? exe : process.arguments.first());
  plank.setArguments(process.arguments.mid(1));
  plank.setEnvironment(process.environment);
  if (QFileInfo(process.workingDirectory).isDir())
    plank.setWorkingDirectory(process.workingDirectory);
  plank.setStandardOutputFile(QProcess::nullDevice());
  plank.setStandardErrorFile(QProcess::nullDevice());
  if (!plank.startDetached()) {
    qCWarning(lcPlank) << "Plank did not start again:" << plank.errorString();
    return Restart::NotStarted;
  }
  return Restart::Restarted;
}

}  // namespace kestrelle::Plank
