// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

// Another local user, played by a child process that drops to the unprivileged uid when the tests
// run as root (and stays the same user otherwise, which still holds a name or a file in its way).
#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "settings/paths.h"

namespace other_user {

constexpr uid_t kNobody = 65534;

inline bool canBecomeAnother() {
  return ::geteuid() == 0;
}

// Only async-signal-safe calls follow a fork in a process with threads.
inline void become() {
  if (!canBecomeAnother()) return;
  if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(99);
}

// The name earlier versions bound for this user's session in the abstract namespace, which every
// user of the machine shares: derived from public facts only.
inline QByteArray oldInstanceName() {
  const QByteArray folder = QDir::cleanPath(kestrelle::Paths::runtimeDir()).toUtf8();
  return "kestrelle-" + QByteArray::number(qulonglong(::getuid())) + '-' +
         QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(24);
}

// Runs f as the other user in a child and answers its exit code (-1 when it could not run).
template <class F>
int run(F f) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    become();
    ::_exit(f());
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The other user holds the old name, listening and never answering, for the life of the object.
class OldNameHolder {
 public:
  OldNameHolder() {
    const QByteArray name = oldInstanceName();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, name.constData(), size_t(name.size()));
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      become();
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      const char held = fd >= 0 &&
                                ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), length) == 0 &&
                                ::listen(fd, 4) == 0
                            ? 1
                            : 0;
      if (::write(ready[1], &held, 1) != 1) ::_exit(1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    pollfd p{ready[0], POLLIN, 0};
    char held = 0;
    if (pid_ > 0 && ::poll(&p, 1, 5000) == 1 && ::read(ready[0], &held, 1) == 1) holding_ = held;
    ::close(ready[0]);
  }
  ~OldNameHolder() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  OldNameHolder(const OldNameHolder&) = delete;
  OldNameHolder& operator=(const OldNameHolder&) = delete;

  bool holding() const { return holding_; }

 private:
  pid_t pid_ = -1;
  bool holding_ = false;
};

}  // namespace other_user
