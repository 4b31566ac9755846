#include "platform/single_instance.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include "settings/paths.h"

namespace kestrelle {
namespace {

constexpr char kReopen[] = "reopen\n";
constexpr char kDone[] = "ok\n";

// Only a process of the same user may hand over to us.
bool peerIsOwnUser(const QLocalSocket* socket) {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  const int fd = static_cast<int>(socket->socketDescriptor());
  return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 &&
         cred.uid == ::getuid();
}

}  // namespace

QString SingleInstance::lockPath() {
  return Paths::runtimeDir() + QStringLiteral("/kestrelle.lock");
}

QString SingleInstance::socketPath() {
  return Paths::runtimeDir() + QStringLiteral("/kestrelle.socket");
}

SingleInstance::SingleInstance() {
  const QByteArray path = QFile::encodeName(lockPath());
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  // The kernel drops the lock when the holder dies, so a crash never leaves a stale one behind.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return;
  }
  lockFd_ = fd;
}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
  if (lockFd_ >= 0) ::close(lockFd_);
}

bool SingleInstance::listen() {
  if (!isPrimary()) return false;
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // We hold the lock, so a socket file left there is a dead instance's.
  QLocalServer::removeServer(socketPath());
  if (!server_->listen(socketPath())) return false;
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
  return true;
}

void SingleInstance::accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerIsOwnUser(socket)) {
      socket->abort();
      continue;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) {
        // Nothing sensible is longer than a line; a peer that keeps talking is dropped.
        if (socket->bytesAvailable() > 64) socket->abort();
        return;
      }
      const QByteArray line = socket->readLine(64);
      if (line == kReopen) {
        socket->write(kDone);
        socket->flush();
        emit reopenRequested();
      }
      socket->disconnectFromServer();
    });
  }
}

bool SingleInstance::notifyPrimary(int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  // The running instance may still be starting: try again until it listens.
  while (clock.elapsed() < timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (socket.waitForConnected(500)) {
      socket.write(kReopen);
      socket.waitForBytesWritten(500);
      return socket.waitForReadyRead(1000) && socket.readLine(64) == kDone;
    }
    QThread::msleep(100);
  }
  return false;
}

}  // namespace kestrelle
