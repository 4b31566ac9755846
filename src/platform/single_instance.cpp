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

#include "settings/paths.h"

namespace kestrelle {
namespace {

constexpr char kSocketName[] = "kestrelle.socket";
constexpr char kLockName[] = "kestrelle.lock";
constexpr char kReopen[] = "reopen\n";
constexpr char kDone[] = "ok\n";
// Nothing sensible is longer than a line; a peer that keeps talking is dropped.
constexpr int kMaxLine = 64;
// After running out of descriptors, accepting waits this long before it tries again.
constexpr int kRetryMs = 200;
// A launch waits at most this long for another one that decides its role at the same moment.
constexpr int kLockBudgetMs = 2000;
// While the rendezvous cannot be made again, it is tried this often; never while it stands.
constexpr int kRepairRetryMs = 30000;

QString errorText(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

// Only a process of the same user may hand over to us, or answer us.
bool peerIsOwnUser(int fd) {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

// The folder, made if it is missing, when no one else can enter it: a folder of this user (a
// link to one counts, as a session's runtime folder may be one) with no access for group or
// others. Empty otherwise, with the reason.
QString privateFolder(const QString& folder, QString* why) {
  const QByteArray native = QFile::encodeName(folder);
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

// The socket address of a file. A path too long for an address is reached through a descriptor
// of its folder, whose name under /proc is short.
class FileAddress {
 public:
  explicit FileAddress(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    QByteArray name = native;
    if (size_t(native.size()) >= sizeof addr_.sun_path) {
      const qsizetype slash = native.lastIndexOf('/');
      folderFd_ = ::open(native.left(std::max<qsizetype>(slash, 1)).constData(),
                         O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (folderFd_ < 0) return;
      name = "/proc/self/fd/" + QByteArray::number(folderFd_) + native.mid(slash);
    }
    if (size_t(name.size()) >= sizeof addr_.sun_path) return;
    addr_.sun_family = AF_UNIX;
    std::memcpy(addr_.sun_path, name.constData(), size_t(name.size()));
    length_ = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(name.size()) + 1);
  }
  ~FileAddress() {
    if (folderFd_ >= 0) ::close(folderFd_);
  }
  FileAddress(const FileAddress&) = delete;
  FileAddress& operator=(const FileAddress&) = delete;

  bool ok() const { return length_ > 0; }
  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&addr_); }
  socklen_t length() const { return length_; }

 private:
  sockaddr_un addr_{};
  socklen_t length_ = 0;
  int folderFd_ = -1;
};

// Held while a launch takes its role, so that two launches that find the socket of an instance
// that has ended never both take its place. One that cannot be had in time (another launch of
// the same user hangs holding it) is done without: it must never keep the user from the app.
class FolderLock {
 public:
  explicit FolderLock(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder + '/' + kLockName);
    fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd_ < 0) return;
    QElapsedTimer clock;
    clock.start();
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || clock.elapsed() > kLockBudgetMs) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
      ::usleep(5000);
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

enum class Claim { taken, heldByAnother, failed };

// Binds a listening socket at the path, in the place of one that nobody listens on any more.
Claim claim(const QString& path, int* listenFd, QString* why) {
  const FileAddress address(path);
  if (!address.ok()) {
    *why = QStringLiteral("the socket path %1 cannot be reached").arg(path);
    return Claim::failed;
  }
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

bool sameFile(const QString& path, dev_t device, ino_t inode) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && st.st_dev == device &&
         st.st_ino == inode;
}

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
  folder_ = privateFolder(QDir::cleanPath(Paths::runtimeDir()), &error_);
  if (folder_.isEmpty()) return;
  path_ = folder_ + '/' + kSocketName;
  const FolderLock lock(folder_);
  switch (claim(path_, &listenFd_, &error_)) {
    case Claim::taken:
      role_ = Role::primary;
      rememberSocket();
      break;
    case Claim::heldByAnother:
      role_ = Role::secondary;
      break;
    case Claim::failed:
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
  if (sameFile(path_, socketDevice_, socketInode_)) ::unlink(QFile::encodeName(path_).constData());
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
  if (sameFile(path_, socketDevice_, socketInode_)) {
    watchFolder();
    return;
  }
  QString why;
  if (privateFolder(folder_, &why).isEmpty()) {
    complain(why);
    return;
  }
  const FolderLock lock(folder_);
  int fd = -1;
  switch (claim(path_, &fd, &why)) {
    case Claim::taken:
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
    case Claim::heldByAnother:
      // A launch came while the socket was gone and now holds it: later launches reach that one.
      // This one stops looking after a rendezvous it no longer has.
      say(QStringLiteral("the single-instance socket %1 was removed and another instance took it")
              .arg(path_));
      yielded_ = true;
      watcher_->removePath(folder_);
      repair_->stop();
      return;
    case Claim::failed:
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
  const FileAddress address(socketPath());
  if (!address.ok() || ::connect(fd, address.get(), address.length()) != 0) {
    const int error = address.ok() ? errno : ENAMETOOLONG;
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
    return fail(QStringLiteral("the socket %1 belongs to another user").arg(socketPath()));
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
