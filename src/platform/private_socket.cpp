// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/private_socket.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kestrelle::PrivateSocket {
namespace {

// A launch waits at most this long for another one that decides its role at the same moment.
constexpr int kLockBudgetMs = 2000;

}  // namespace

QString errorText(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

// The kernel records the peer's user when the connection is made, so the peer cannot choose what
// is compared here. A failed lookup counts as another user.
bool peerIsOwnUser(int fd) {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

QString privateFolder(const QString& folder, QString* why) {
  const QByteArray native = QFile::encodeName(folder);
  // A folder that already exists passes this step and is judged by the checks below. Only the last
  // part of the path is made, so a missing parent ends here with ENOENT.
  if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
    *why =
        QStringLiteral("the runtime folder %1 could not be made: %2").arg(folder, errorText(errno));
    return {};
  }
  struct stat st {};
  if (::stat(native.constData(), &st) != 0) {
    *why =
        QStringLiteral("the runtime folder %1 could not be read: %2").arg(folder, errorText(errno));
    return {};
  }
  // Any bit for group or others refuses the folder: mode 0750 gives 0750 & 077 = 050, while 0700
  // gives 0.
  if (!S_ISDIR(st.st_mode)) {
    *why = QStringLiteral("the runtime folder %1 is not a folder").arg(folder);
  } else if (st.st_uid != ::getuid()) {
    *why = QStringLiteral("the runtime folder %1 belongs to user %2").arg(folder).arg(st.st_uid);
  } else if ((st.st_mode & 077) != 0) {
    *why = QStringLiteral("the runtime folder %1 is open to other users (mode %2)")
               .arg(folder)
               .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
  } else {
    return folder;
  }
  return {};
}

FileAddress::FileAddress(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  QByteArray name = native;
  // The name needs room for its closing zero too. With the 108 bytes Linux gives sun_path, a path
  // of 107 bytes is used as it stands and one of 108 goes through its folder.
  if (size_t(native.size()) >= sizeof addr_.sun_path) {
    const qsizetype slash = native.lastIndexOf('/');
    // With descriptor 7, the name becomes /proc/self/fd/7/ and the file's own name. It resolves
    // only while the descriptor is open, so the object must outlive each bind or connect that uses
    // it. The minimum of 1 keeps "/" for a file right under the root.
    folderFd_ = ::open(native.left(std::max<qsizetype>(slash, 1)).constData(),
                       O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0) return;
    name = "/proc/self/fd/" + QByteArray::number(folderFd_) + native.mid(slash);
  }
  // The file's own name can still be too long. As on the failed open above, length_ stays 0 and
  // ok() is false.
  if (size_t(name.size()) >= sizeof addr_.sun_path) return;
  addr_.sun_family = AF_UNIX;
  std::memcpy(addr_.sun_path, name.constData(), size_t(name.size()));
  length_ = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(name.size()) + 1);
}

FileAddress::~FileAddress() {
  if (folderFd_ >= 0) ::close(folderFd_);
}

FolderLock::FolderLock(const QString& file) {
  fd_ = ::open(QFile::encodeName(file).constData(),
               O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd_ < 0) return;
  QElapsedTimer clock;
  clock.start();
  // The lock is polled, since a blocking flock could not give up after kLockBudgetMs. Errors other
  // than a held lock or a signal end the wait at once.
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || clock.elapsed() > kLockBudgetMs) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
    ::usleep(5000);
  }
}

FolderLock::~FolderLock() {
  // Closing the descriptor releases the lock. The file stays, because removing it would let two
  // launches lock different files of the same name.
  if (fd_ >= 0) ::close(fd_);
}

// On Claim::taken the caller owns *listenFd. Callers take the FolderLock first: without it,
// another launch could bind between the probe and the unlink, and its new socket would be removed.
Claim claim(const QString& path, int* listenFd, QString* why) {
  const FileAddress address(path);
  if (!address.ok()) {
    *why = QStringLiteral("the socket path %1 cannot be reached").arg(path);
    return Claim::failed;
  }
  // The first pass may clear away a leftover and the second binds in its place. A name in use
  // again on the second pass is a failure, not another probe.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
      *why = QStringLiteral("could not make a socket: %1").arg(errorText(errno));
      return Claim::failed;
    }
    if (::bind(fd, address.get(), address.length()) == 0) {
      if (::listen(fd, SOMAXCONN) == 0) {
        *listenFd = fd;
        return Claim::taken;
      }
      *why = QStringLiteral("could not listen on %1: %2").arg(path, errorText(errno));
      ::unlink(QFile::encodeName(path).constData());
      ::close(fd);
      return Claim::failed;
    }
    // Kept before close(), which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (error != EADDRINUSE || attempt > 0) {
      *why = QStringLiteral("could not make the socket %1: %2").arg(path, errorText(error));
      return Claim::failed;
    }
    // Something is there: a running instance, or what one that ended left behind.
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (probe < 0) {
      *why = QStringLiteral("could not make a socket: %1").arg(errorText(errno));
      return Claim::failed;
    }
    // A full queue answers EAGAIN, so someone does listen. A socket file without a listener
    // refuses the connection.
    const bool listening = ::connect(probe, address.get(), address.length()) == 0 ||
                           errno == EAGAIN || errno == EINPROGRESS;
    ::close(probe);
    if (listening) return Claim::heldByAnother;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
      *why = QStringLiteral("%1 is a folder").arg(path);
      return Claim::failed;
    }
    ::unlink(native.constData());
  }
  return Claim::failed;
}

// lstat does not follow links, so a link put at the path does not pass for the socket it leads to.
bool sameFile(const QString& path, dev_t device, ino_t inode) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && st.st_dev == device &&
         st.st_ino == inode;
}

}  // namespace kestrelle::PrivateSocket
