// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "settings/regular_file.h"

#include <QFile>
#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrelle::RegularFile {

QString describe(Problem problem) {
  switch (problem) {
    case Problem::none:
      return QStringLiteral("is a file");
    case Problem::missing:
      return QStringLiteral("does not exist");
    case Problem::fifo:
      return QStringLiteral("is a FIFO, not a file");
    case Problem::folder:
      return QStringLiteral("is a folder");
    case Problem::special:
      return QStringLiteral("is a device or a socket, not a file");
    case Problem::tooLarge:
      return QStringLiteral("is too large");
    case Problem::unreadable:
      break;
  }
  // Problem::unreadable leaves the switch by its break and gets this text, as would a value
  // outside the enumerators.
  return QStringLiteral("could not be read");
}

int open(const QString& path, int extraFlags, Problem* problem) {
  Problem found = Problem::none;
  // Non-blocking, so that a FIFO put in the file's place cannot hang the program in open().
  int fd = ::open(QFile::encodeName(path).constData(),
                  O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | extraFlags);
  struct stat st {};
  if (fd < 0) {
    // ENOTDIR means a parent in the path is not a folder, so nothing can exist there. Other
    // errors, such as EACCES, count as unreadable.
    found = errno == ENOENT || errno == ENOTDIR ? Problem::missing : Problem::unreadable;
  } else if (::fstat(fd, &st) != 0) {
    found = Problem::unreadable;
  } else if (!S_ISREG(st.st_mode)) {
    found = S_ISFIFO(st.st_mode)  ? Problem::fifo
            : S_ISDIR(st.st_mode) ? Problem::folder
                                  : Problem::special;
  }
  // A folder or FIFO can open successfully, so a refused kind may still hold a descriptor that
  // must be closed here.
  if (found != Problem::none && fd >= 0) {
    ::close(fd);
    fd = -1;
  }
  if (problem) *problem = found;
  return fd;
}

// Reads from the descriptor's current offset and leaves closing it to the caller.
std::optional<QByteArray> read(int fd, qint64 maxSize) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (st.st_size > maxSize) return std::nullopt;
  // The size is a hint only: the file may grow while it is read.
  QByteArray bytes;
  bytes.reserve(qsizetype(st.st_size) + 1);
  char chunk[65536];
  while (bytes.size() <= maxSize) {
    // One byte over the limit tells an exact fit from an excess. With maxSize 10, a 10-byte file
    // leaves room for 1, the next read gives 0 and the bytes are returned; an 11th byte ends the
    // loop and the result is absent.
    const qint64 room = maxSize + 1 - bytes.size();
    const ssize_t n = ::read(fd, chunk, size_t(std::min<qint64>(room, sizeof chunk)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    bytes.append(chunk, qsizetype(n));
  }
  return std::nullopt;
}

std::optional<QByteArray> read(const QString& path, qint64 maxSize, int extraFlags,
                               Problem* problem) {
  const int fd = open(path, extraFlags, problem);
  if (fd < 0) return std::nullopt;
  std::optional<QByteArray> bytes = read(fd, maxSize);
  // The size is asked again before the descriptor closes, so a file that grew past the limit
  // during the read is reported as tooLarge.
  if (!bytes && problem) {
    struct stat st {};
    *problem =
        ::fstat(fd, &st) == 0 && st.st_size > maxSize ? Problem::tooLarge : Problem::unreadable;
  }
  ::close(fd);
  return bytes;
}

}  // namespace kestrelle::RegularFile
