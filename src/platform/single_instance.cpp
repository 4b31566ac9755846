// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/single_instance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/private_socket.h"
#include "settings/paths.h"

namespace kestrelle {
namespace {

constexpr char kSocketName[] = "kestrelle.socket";
constexpr char kReopen[] = "reopen\n";
constexpr char kEdit[] = "edit\n";
constexpr char kDone[] = "ok\n";
// Nothing sensible is longer than a line; a peer that keeps talking is dropped.
constexpr int kMaxLine = 64;
// After running out of descriptors, accepting waits this long before it tries again.
constexpr int kRetryMs = 200;
// While the rendezvous cannot be made again, it is tried this often; never while it stands.
constexpr int kRepairRetryMs = 30000;

void say(const QString& text) {
  std::fprintf(stderr, "kestrelle: %s\n", qUtf8Printable(text));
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

QString SingleInstance::socketPath() {
  return QDir::cleanPath(Paths::runtimeDir()) + '/' + kSocketName;
}

SingleInstance::SingleInstance() {
  folder_ = PrivateSocket::privateFolder(QDir::cleanPath(Paths::runtimeDir()), &error_);
  if (folder_.isEmpty()) return;
  path_ = folder_ + '/' + kSocketName;
  const PrivateSocket::FolderLock lock(folder_ + QStringLiteral("/kestrelle.lock"));
  switch (PrivateSocket::claim(path_, &listenFd_, &error_)) {
    case PrivateSocket::Claim::taken:
      role_ = Role::primary;
      rememberSocket();
      break;
    case PrivateSocket::Claim::heldByAnother:
      role_ = Role::secondary;
      break;
    case PrivateSocket::Claim::failed:
      break;
  }
}

SingleInstance::~SingleInstance() {
  for (Peer* peer : peers_) {
    ::close(peer->fd);
    delete peer;
  }
  delete acceptor_;
  if (listenFd_ < 0) return;
  // Tidy, but only our own: while we still listen, no later launch can have put its socket there.
  if (PrivateSocket::sameFile(path_, socketDevice_, socketInode_))
    ::unlink(QFile::encodeName(path_).constData());
  ::close(listenFd_);
}

void SingleInstance::rememberSocket() {
  struct stat st {};
  if (::lstat(QFile::encodeName(path_).constData(), &st) != 0) return;
  socketDevice_ = st.st_dev;
  socketInode_ = st.st_ino;
}

bool SingleInstance::listen() {
  if (!isPrimary()) return false;
  if (acceptor_) return true;
  acceptor_ = new QSocketNotifier(listenFd_, QSocketNotifier::Read);
  connect(acceptor_, &QSocketNotifier::activated, this, &SingleInstance::acceptPending);
  // Launches that came before the event loop are already queued.
  QTimer::singleShot(0, this, &SingleInstance::acceptPending);
  // A cleaner of temporary files may remove the socket or the whole folder. The folder's changes
  // say so at once, and nothing runs while it stays as it is.
  watcher_ = new QFileSystemWatcher(this);
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &SingleInstance::keepRendezvous);
  repair_ = new QTimer(this);
  repair_->setSingleShot(true);
  connect(repair_, &QTimer::timeout, this, &SingleInstance::keepRendezvous);
  watchFolder();
  return true;
}

void SingleInstance::watchFolder() {
  if (watcher_->directories().contains(folder_) || watcher_->addPath(folder_)) return;
  // Without a watch (no inotify left), the socket is looked after now and then instead.
  repair_->start(kRepairRetryMs);
}

void SingleInstance::keepRendezvous() {
  if (yielded_) return;
  if (PrivateSocket::sameFile(path_, socketDevice_, socketInode_)) {
    watchFolder();
    return;
  }
  QString why;
  if (PrivateSocket::privateFolder(folder_, &why).isEmpty()) {
    complain(why);
    return;
  }
  const PrivateSocket::FolderLock lock(folder_ + QStringLiteral("/kestrelle.lock"));
  int fd = -1;
  switch (PrivateSocket::claim(path_, &fd, &why)) {
    case PrivateSocket::Claim::taken:
      // Launches already queued on the old socket are served before it goes.
      acceptPending();
      delete acceptor_;
      ::close(listenFd_);
      listenFd_ = fd;
      rememberSocket();
      acceptor_ = new QSocketNotifier(listenFd_, QSocketNotifier::Read);
      connect(acceptor_, &QSocketNotifier::activated, this, &SingleInstance::acceptPending);
      complaint_.clear();
      break;
    case PrivateSocket::Claim::heldByAnother:
      // A launch came while the socket was gone and now holds it: later launches reach that one.
      // This one stops looking after a rendezvous it no longer has.
      say(QStringLiteral("the single-instance socket %1 was removed and another instance took it")
              .arg(path_));
      yielded_ = true;
      watcher_->removePath(folder_);
      repair_->stop();
      return;
    case PrivateSocket::Claim::failed:
      complain(why);
      return;
  }
  watchFolder();
}

void SingleInstance::complain(const QString& why) {
  // Once per reason: the folder may change often while the socket cannot be made.
  if (why != complaint_)
    say(QStringLiteral("the single-instance socket is gone and cannot be made again: %1").arg(why));
  complaint_ = why;
  repair_->start(kRepairRetryMs);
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
    if (!PrivateSocket::peerIsOwnUser(fd)) {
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
    // given up waiting (it closed its end) has already said it failed: nothing happens for it.
    const QByteArray line = peer->line.left(end + 1);
    const bool reopen = line == kReopen;
    const bool edit = line == kEdit;
    const bool answered = (reopen || edit) && ::send(peer->fd, kDone, sizeof kDone - 1,
                                                     MSG_NOSIGNAL) == ssize_t(sizeof kDone - 1);
    drop(peer);
    if (answered && reopen) emit reopenRequested();
    if (answered && edit) emit editRequested();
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
  const PrivateSocket::FileAddress address(socketPath());
  if (!address.ok() || ::connect(fd, address.get(), address.length()) != 0) {
    const int error = address.ok() ? errno : ENAMETOOLONG;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

bool SingleInstance::notifyPrimary(int timeoutMs, QString* why, Request request) {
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
      return fail(
          QStringLiteral("could not connect to it: %1").arg(PrivateSocket::errorText(error)));
    if (clock.elapsed() >= timeoutMs)
      return fail(QStringLiteral("it did not take the connection: %1")
                      .arg(PrivateSocket::errorText(error)));
    QThread::msleep(50);
  }
  if (!PrivateSocket::peerIsOwnUser(fd)) {
    ::close(fd);
    return fail(QStringLiteral("the socket %1 belongs to another user").arg(socketPath()));
  }
  bool answered = false;
  const QByteArray line(request == Request::edit ? kEdit : kReopen);
  if (::send(fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL) == ssize_t(line.size())) {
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
