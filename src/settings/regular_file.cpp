#include "settings/regular_file.h"

#include <QFile>
#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrelle::RegularFile {

int open(const QString& path, int extraFlags) {
  // Non-blocking, so that a FIFO put in the file's place cannot hang the program in open().
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | extraFlags);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::optional<QByteArray> read(int fd, qint64 maxSize) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (st.st_size > maxSize) return std::nullopt;
  // The size is a hint only: the file may grow while it is read.
  QByteArray bytes;
  bytes.reserve(qsizetype(st.st_size) + 1);
  char chunk[65536];
  while (bytes.size() <= maxSize) {
    const qint64 room = maxSize + 1 - bytes.size();
    const ssize_t n = ::read(fd, chunk, size_t(std::min<qint64>(room, sizeof chunk)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    bytes.append(chunk, qsizetype(n));
  }
  return std::nullopt;
}

std::optional<QByteArray> read(const QString& path, qint64 maxSize, int extraFlags) {
  const int fd = open(path, extraFlags);
  if (fd < 0) return std::nullopt;
  std::optional<QByteArray> bytes = read(fd, maxSize);
  ::close(fd);
  return bytes;
}

}  // namespace kestrelle::RegularFile
