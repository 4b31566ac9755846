// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/dock_process.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

#include "settings/paths.h"
#include "settings/regular_file.h"

namespace kestrelle::DockProcess {
namespace {

// The descriptor that carries this process's lock on its pid file, -1 when it holds none. POSIX
// locks belong to the process and go when any of its descriptors of the file is closed, so while
// it is held no other descriptor of the file is ever opened here.
int heldFd = -1;

QByteArray pidText(pid_t pid) {
  return QByteArray::number(qlonglong(pid)) + '\n';
}

std::optional<pid_t> parsePid(QByteArray text) {
  text = text.trimmed();
  // A pid is a few digits; anything longer is not a pid file we wrote.
  if (text.isEmpty() || text.size() > 10) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  bool ok = false;
  const qlonglong value = text.toLongLong(&ok);
  // 0, 1 and negative numbers would address process groups, init or everyone.
  if (!ok || value <= 1 || value > 0x3fffffff) return std::nullopt;
  return pid_t(value);
}

// The process that holds a write-conflicting lock on the open file, if any.
std::optional<pid_t> lockHolder(int fd) {
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = 0;
  probe.l_len = 0;
  if (::fcntl(fd, F_GETLK, &probe) != 0 || probe.l_type == F_UNLCK) return std::nullopt;
  return probe.l_pid;
}

}  // namespace

std::optional<pid_t> runningPid() {
  // The Dock itself: opening and closing its pid file here would drop its own lock.
  if (heldFd >= 0) return std::nullopt;
  // Anything but a regular file (a FIFO would block the caller's thread) names no Dock.
  const int fd = RegularFile::open(Paths::dockPidPath(), O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  const std::optional<QByteArray> text = RegularFile::read(fd, 32);
  const std::optional<pid_t> pid = text ? parsePid(*text) : std::nullopt;
  const std::optional<pid_t> holder = pid ? lockHolder(fd) : std::nullopt;
  ::close(fd);
  if (!pid || holder != pid || *pid == ::getpid()) return std::nullopt;
  if (::kill(*pid, 0) != 0) return std::nullopt;  // gone, or not ours (EPERM)
  return pid;
}

void restart() {
  if (const std::optional<pid_t> pid = runningPid()) ::kill(*pid, SIGTERM);
}

bool recordThisProcess() {
  if (heldFd >= 0) return true;
  const QByteArray path = QFile::encodeName(Paths::dockPidPath());
  const QByteArray temporary = path + '.' + QByteArray::number(qlonglong(::getpid())) + ".new";
  ::unlink(temporary.constData());
  const int fd =
      ::open(temporary.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  // Locked before it is named: no reader ever sees the pid file of a live Dock unlocked.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  const QByteArray text = pidText(::getpid());
  const bool ok = ::fcntl(fd, F_SETLK, &lock) == 0 &&
                  ::write(fd, text.constData(), size_t(text.size())) == text.size() &&
                  ::rename(temporary.constData(), path.constData()) == 0;
  if (!ok) {
    ::unlink(temporary.constData());
    ::close(fd);
    return false;
  }
  heldFd = fd;
  return true;
}

void forgetThisProcess() {
  if (heldFd < 0) return;
  // Only our own pid file is removed: a newer Dock may already have written its own. The file
  // is read by name, since ours may have been replaced; the name is checked against our open file.
  const QByteArray path = QFile::encodeName(Paths::dockPidPath());
  struct stat named {};
  struct stat held {};
  if (::stat(path.constData(), &named) == 0 && ::fstat(heldFd, &held) == 0 &&
      named.st_dev == held.st_dev && named.st_ino == held.st_ino)
    ::unlink(path.constData());
  ::close(heldFd);
  heldFd = -1;
}

}  // namespace kestrelle::DockProcess
