// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/plank/plank_launcher_store.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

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

// A sort is the user's own wait; a Plank that answers no faster than this has its order taken
// from its list.
constexpr int kShownOrderTimeoutMs = 1000;

// /proc/PID/exe: the program file the process runs.
QString executableOf(qint64 pid) {
  return QFileInfo(procPath(pid, "exe")).symLinkTarget();
}

std::optional<qint64> ownerPid(const QDBusConnection& bus) {
  const QDBusConnectionInterface* names = bus.interface();
  if (!names) return std::nullopt;
  const QDBusReply<uint> pid = names->servicePid(QString::fromLatin1(kService));
  if (!pid.isValid() || pid.value() == 0) return std::nullopt;
  return pid.value();
}

QString environmentValue(const QStringList& environment, const QString& name) {
  for (const QString& entry : environment) {
    if (entry.startsWith(name + '=')) return entry.mid(name.size() + 1);
  }
  return {};
}

// The program a shell or execvp found for the process's first argument: a path is taken from
// its folder, a bare name looked up along its own PATH (glibc's default when it has none). Empty
// when nothing executable is found.
QString programOf(const LauncherSort::Process& process) {
  const QString first = process.arguments.value(0);
  if (first.isEmpty()) return {};
  const QDir folder(process.workingDirectory.isEmpty() ? QDir::currentPath()
                                                       : process.workingDirectory);
  auto executable = [](const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
  };
  if (first.contains('/')) {
    const QString path = folder.absoluteFilePath(first);
    return executable(path) ? path : QString();
  }
  QString path = environmentValue(process.environment, QStringLiteral("PATH"));
  if (path.isEmpty()) path = QStringLiteral("/bin:/usr/bin");
  for (const QString& dir : path.split(':')) {
    const QString candidate = folder.absoluteFilePath((dir.isEmpty() ? "." : dir) + '/' + first);
    if (executable(candidate)) return candidate;
  }
  return {};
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

std::optional<QStringList> LauncherStore::shownOrder() {
  if (!bus_.isConnected() || !ownsName(bus_)) return std::nullopt;
  const QDBusMessage reply =
      bus_.call(QDBusMessage::createMethodCall(
                    QString::fromLatin1(kService), QString::fromLatin1(kDockPath),
                    QString::fromLatin1(kInterface), QStringLiteral("GetPersistentApplications")),
                QDBus::Block, kShownOrderTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage) {
    qCWarning(lcPlank).noquote() << "Plank did not tell its order:" << reply.errorMessage();
    return std::nullopt;
  }
  return decodeUris(reply.arguments());
}

std::optional<LauncherSort::Process> LauncherStore::running() {
  const std::optional<qint64> pid = ownerPid(bus_);
  if (!pid) return std::nullopt;
  // Only this user's Plank: another's is not ours to end.
  if (QFileInfo(procPath(*pid, "")).ownerId() != ::getuid()) return std::nullopt;
  LauncherSort::Process process{
      .pid = *pid,
      .arguments = nulSeparated(*pid, "cmdline"),
      .environment = nulSeparated(*pid, "environ"),
      .workingDirectory = QFileInfo(procPath(*pid, "cwd")).symLinkTarget(),
      .executable = executableOf(*pid)};
  if (process.arguments.isEmpty()) return std::nullopt;
  return process;
}

LauncherStore::Restart LauncherStore::restart(const LauncherSort::Process& process) {
  const bool same = alive(process.pid) &&
                    nulSeparated(process.pid, "cmdline") == process.arguments &&
                    executableOf(process.pid) == process.executable;
  if (!same) {
    // It quit by itself meanwhile. Started again when nothing took its place on the bus, so the
    // user is not left without a dock.
    if (LauncherSort::isPlank(process) && bus_.isConnected() && !ownsName(bus_) && start(process))
      return Restart::Restarted;
    return Restart::Gone;
  }
  // Only Plank's own program, and only while it is the one on the bus.
  if (!LauncherSort::isPlank(process)) return Restart::WouldNotQuit;
  if (bus_.isConnected()) {
    const std::optional<qint64> owner = ownerPid(bus_);
    if (owner && *owner != process.pid) return Restart::Gone;
  }
  if (stopped(process.pid)) return Restart::WouldNotQuit;
  if (::kill(pid_t(process.pid), SIGTERM) != 0)
    return errno == ESRCH ? Restart::Gone : Restart::WouldNotQuit;
  if (!waitUntil([&] { return !alive(process.pid); }, quitTimeoutMs_)) {
    // Asked, it will quit once it runs again; it is started again then.
    qCWarning(lcPlank) << "Plank" << process.pid << "has not quit yet; it is started again once"
                       << "it has";
    startOnceGone(process);
    return Restart::Pending;
  }
  // A new Plank finding the name still owned would hand over to the old one and leave.
  waitUntil([&] { return !ownsName(bus_); }, quitTimeoutMs_);
  return start(process) ? Restart::Restarted : Restart::NotStarted;
}

void LauncherStore::startOnceGone(const LauncherSort::Process& process) {
  pending_ = std::make_unique<QObject>();
  QObject* watch = pending_.get();
  auto finish = [this, process, watch] {
    // The bus frees its name a moment after it quits; another Plank may have taken it meanwhile.
    auto* name = new QTimer(watch);
    name->setInterval(20);
    QObject::connect(name, &QTimer::timeout, watch, [this, process, name, tries = 0]() mutable {
      if (bus_.isConnected() && ownsName(bus_) && ++tries < 150) return;
      name->stop();
      if (bus_.isConnected() && ownsName(bus_))
        qCWarning(lcPlank) << "Another Plank runs now; the one that was asked to quit is not"
                           << "started again";
      else if (!start(process))
        qCWarning(lcPlank) << "Plank did not start again after it quit";
      pending_.release()->deleteLater();
    });
    name->start();
  };
  // Its exit as an event (a pidfd turns readable), or failing that a slow look at /proc.
  const int fd = int(::syscall(SYS_pidfd_open, pid_t(process.pid), 0));
  if (fd >= 0) {
    auto* exited = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, watch);
    // Closed once the notifier no longer watches it.
    QObject::connect(exited, &QObject::destroyed, [fd] { ::close(fd); });
    QObject::connect(exited, &QSocketNotifier::activated, watch, [exited, finish] {
      exited->setEnabled(false);
      finish();
    });
  } else {
    auto* poll = new QTimer(watch);
    poll->setInterval(250);
    QObject::connect(poll, &QTimer::timeout, watch, [poll, pid = process.pid, finish] {
      if (alive(pid)) return;
      poll->stop();
      finish();
    });
    poll->start();
  }
}

LauncherStore::~LauncherStore() = default;

bool LauncherStore::start(const LauncherSort::Process& process) {
  const QString program = programOf(process);
  if (program.isEmpty()) {
    qCWarning(lcPlank) << "Plank did not start again: no program" << process.arguments.value(0)
                       << "on its PATH";
    return false;
  }
  // Everything the child needs is made before the fork: after it, only async-signal-safe calls.
  const QByteArray file = QFile::encodeName(program);
  const QByteArray folder = QFile::encodeName(process.workingDirectory);
  std::vector<QByteArray> argBytes, envBytes;
  for (const QString& a : process.arguments) argBytes.push_back(a.toLocal8Bit());
  for (const QString& e : process.environment) envBytes.push_back(e.toLocal8Bit());
  std::vector<char*> argv, envp;
  for (QByteArray& a : argBytes) argv.push_back(a.data());
  for (QByteArray& e : envBytes) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (child == 0) {
    // The program runs in a grandchild that init adopts once this child exits: detached, and no
    // zombie left to reap here.
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::signal(SIGPIPE, SIG_DFL);
      const int null = ::open("/dev/null", O_RDWR);
      if (null >= 0) {
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
      }
      if (!folder.isEmpty() && ::chdir(folder.constData()) != 0) {
        // Its folder is gone: run from here rather than not at all.
      }
      ::execve(file.constData(), argv.data(), envp.data());
    }
    if (grandchild <= 0) {
      const int error = errno;
      [[maybe_unused]] const ssize_t n = ::write(report[1], &error, sizeof error);
    }
    ::_exit(grandchild > 0 ? 0 : 127);
  }
  ::close(report[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  int error = 0;
  const ssize_t n = ::read(report[0], &error, sizeof error);
  ::close(report[0]);
  if (n == ssize_t(sizeof error)) {
    qCWarning(lcPlank) << "Plank did not start again:" << program << ::strerror(error);
    return false;
  }
  return true;
}

}  // namespace kestrelle::Plank
