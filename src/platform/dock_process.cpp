#include "platform/dock_process.h"

#include <QFile>

#include <unistd.h>
#include <cerrno>
#include <csignal>

#include "settings/paths.h"

namespace kestrelle::DockProcess {

std::optional<pid_t> runningPid() {
  QFile file(Paths::dockPidPath());
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // A pid is a few digits; anything longer is not a pid file we wrote.
  const QByteArray text = file.read(32).trimmed();
  if (text.isEmpty() || text.size() > 10) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  bool ok = false;
  const qlonglong value = text.toLongLong(&ok);
  // 0, 1 and negative numbers would address process groups, init or everyone.
  if (!ok || value <= 1 || value > 0x3fffffff) return std::nullopt;
  const pid_t pid = pid_t(value);
  if (pid == ::getpid()) return std::nullopt;
  if (::kill(pid, 0) != 0) return std::nullopt;  // gone, or not ours (EPERM)
  return pid;
}

void restart() {
  if (const std::optional<pid_t> pid = runningPid()) ::kill(*pid, SIGTERM);
}

}  // namespace kestrelle::DockProcess
