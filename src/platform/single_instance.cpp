#include "platform/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "settings/paths.h"

namespace kestrelle {
namespace {

constexpr char kReopen[] = "reopen\n";
constexpr char kDone[] = "ok\n";
// Nothing sensible is longer than a line; a peer that keeps talking is dropped.
constexpr int kMaxLine = 64;
// After running out of descriptors, accepting waits this long before it tries again.
constexpr int kRetryMs = 200;

socklen_t fillAddress(sockaddr_un& addr) {
  const QByteArray name = SingleInstance::address();
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // The first byte stays NUL: the abstract namespace.
  const size_t length = std::min(size_t(name.size()), sizeof addr.sun_path - 1);
  std::memcpy(addr.sun_path + 1, name.constData(), length);
  return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + length);
}

// Only a process of the same user may hand over to us, or answer us.
bool peerIsOwnUser(int fd) {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

QString errorText(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

// Called while the process may be out of descriptors, where the undefined-behaviour sanitizer's
// own type check fails for want of one (it probes memory through a pipe) and reports this sound
// call as a bad one.
#if defined(__clang__) || defined(__GNUC__)
__attribute__((no_sanitize("vptr")))
#endif
void setListening(QSocketNotifier* notifier, bool on) {
  notifier->setEnabled(on);
}

}  // namespace

struct SingleInstance::Peer {
  int fd = -1;
  QSocketNotifier* notifier = nullptr;
  QTimer* deadline = nullptr;
  QByteArray line;
};

QByteArray SingleInstance::address() {
  // Abstract names are shared by every user of the machine: the uid keeps ours apart, and the
  // runtime folder keeps separate sessions (and tests) apart.
  const QByteArray folder = QDir::cleanPath(Paths::runtimeDir()).toUtf8();
  return "kestrelle-" + QByteArray::number(qulonglong(::getuid())) + '-' +
         QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(24);
}

SingleInstance::SingleInstance() {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    error_ = QStringLiteral("could not make a socket: %1").arg(errorText(errno));
    return;
  }
  sockaddr_un addr;
  const socklen_t length = fillAddress(addr);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), length) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EADDRINUSE) {
      role_ = Role::secondary;
    } else {
      error_ =
          QStringLiteral("could not claim the single-instance socket: %1").arg(errorText(error));
    }
    return;
  }
  if (::listen(fd, SOMAXCONN) != 0) {
    error_ =
        QStringLiteral("could not listen on the single-instance socket: %1").arg(errorText(errno));
    ::close(fd);
    return;
  }
  listenFd_ = fd;
  role_ = Role::primary;
}

SingleInstance::~SingleInstance() {
  for (Peer* peer : peers_) {
    ::close(peer->fd);
    delete peer;
  }
  delete acceptor_;
  if (listenFd_ >= 0) ::close(listenFd_);
}

bool SingleInstance::listen() {
  if (!isPrimary()) return false;
  if (acceptor_) return true;
  acceptor_ = new QSocketNotifier(listenFd_, QSocketNotifier::Read);
  connect(acceptor_, &QSocketNotifier::activated, this, &SingleInstance::acceptPending);
  // Launches that came before the event loop are already queued.
  QTimer::singleShot(0, this, &SingleInstance::acceptPending);
  return true;
}

void SingleInstance::acceptPending() {
  if (!acceptor_) return;
  // A bounded batch, so that a flood of connections cannot hold the event loop.
  for (int batch = 0; batch < 4 * kMaxPeers; ++batch) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      // Out of descriptors or memory: the connection stays queued. Keep listening, and try
      // again a little later rather than spin.
      setListening(acceptor_, false);
      QTimer::singleShot(kRetryMs, this, [this] {
        if (!acceptor_) return;
        setListening(acceptor_, true);
        acceptPending();
      });
      return;
    }
    if (!peerIsOwnUser(fd)) {
      ::close(fd);
      continue;
    }
    // Full: the peer that has been silent longest makes room.
    if (int(peers_.size()) >= kMaxPeers) drop(peers_.front());
    auto* peer = new Peer{fd};
    peers_.push_back(peer);
    peer->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(peer->notifier, &QSocketNotifier::activated, this, [this, peer] { readFrom(peer); });
    peer->deadline = new QTimer(this);
    peer->deadline->setSingleShot(true);
    connect(peer->deadline, &QTimer::timeout, this, [this, peer] { drop(peer); });
    peer->deadline->start(kPeerDeadlineMs);
    // A launch writes its line right after connecting: serve it now, before the silent peers
    // accepted after it could take its place.
    readFrom(peer);
  }
}

void SingleInstance::readFrom(Peer* peer) {
  char buffer[kMaxLine];
  for (;;) {
    const ssize_t n = ::read(peer->fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      drop(peer);
      return;
    }
    peer->line.append(buffer, qsizetype(n));
    const qsizetype end = peer->line.indexOf('\n');
    if (end < 0) {
      if (peer->line.size() <= kMaxLine) continue;
      drop(peer);
      return;
    }
    // A few bytes into an empty socket buffer: never blocks, never partial. A launch that has
    // given up waiting (it closed its end) has already said it failed: nothing opens for it.
    const bool reopen =
        peer->line.left(end + 1) == kReopen &&
        ::send(peer->fd, kDone, sizeof kDone - 1, MSG_NOSIGNAL) == ssize_t(sizeof kDone - 1);
    drop(peer);
    if (reopen) emit reopenRequested();
    return;
  }
}

void SingleInstance::drop(Peer* peer) {
  const auto it = std::find(peers_.begin(), peers_.end(), peer);
  if (it == peers_.end()) return;
  peers_.erase(it);
  // Called from the peer's own notifier or timer: they go once control is back in the loop.
  peer->notifier->setEnabled(false);
  peer->notifier->deleteLater();
  peer->deadline->stop();
  peer->deadline->deleteLater();
  ::close(peer->fd);
  delete peer;
}

int SingleInstance::connectToPrimary() {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  sockaddr_un addr;
  const socklen_t length = fillAddress(addr);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), length) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

bool SingleInstance::notifyPrimary(int timeoutMs, QString* why) {
  QElapsedTimer clock;
  clock.start();
  auto fail = [why](const QString& reason) {
    if (why) *why = reason;
    return false;
  };
  int fd = -1;
  // The running instance's queue may be full for a moment: try again until it takes us.
  while ((fd = connectToPrimary()) < 0) {
    const int error = errno;
    if (error != EAGAIN && error != ECONNREFUSED && error != ENOENT)
      return fail(QStringLiteral("could not connect to it: %1").arg(errorText(error)));
    if (clock.elapsed() >= timeoutMs)
      return fail(QStringLiteral("it did not take the connection: %1").arg(errorText(error)));
    QThread::msleep(50);
  }
  if (!peerIsOwnUser(fd)) {
    ::close(fd);
    return fail(
        QStringLiteral("the socket %1 belongs to another user").arg(QString::fromUtf8(address())));
  }
  bool answered = false;
  if (::send(fd, kReopen, sizeof kReopen - 1, MSG_NOSIGNAL) == ssize_t(sizeof kReopen - 1)) {
    QByteArray reply;
    while (!reply.contains('\n') && reply.size() < kMaxLine) {
      const qint64 left = timeoutMs - clock.elapsed();
      if (left <= 0) break;
      pollfd p{fd, POLLIN, 0};
      const int ready = ::poll(&p, 1, int(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      char buffer[kMaxLine];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) break;
      reply.append(buffer, qsizetype(n));
    }
    answered = reply == kDone;
  }
  ::close(fd);
  if (!answered) return fail(QStringLiteral("it did not answer within %1 ms").arg(timeoutMs));
  return true;
}

}  // namespace kestrelle
