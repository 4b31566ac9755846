#include "ax_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ax_tree.h"
#include "platform/trust.h"
#include "settings/paths.h"

namespace kestrelle::simdock {
namespace {

// Beyond this many open connections a new one is refused, so that a runaway client cannot use
// up the Dock's file descriptors.
constexpr int kMaxConnections = 64;

bool peerIsSameUser(QLocalSocket* socket) {
  ucred peer{};
  socklen_t length = sizeof(peer);
  const int fd = int(socket->socketDescriptor());
  return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
         peer.uid == ::getuid();
}

}  // namespace

AxServer::AxServer(const AxTree& tree, QObject* parent)
    : QObject(parent), tree_(tree), server_(new QLocalServer(this)) {
  server_->setMaxPendingConnections(kMaxConnections);
  connect(server_, &QLocalServer::newConnection, this, &AxServer::accept);
}

AxServer::~AxServer() {
  close();
  // Before connections_ goes: each socket's destruction erases its entry.
  qDeleteAll(findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly));
}

bool AxServer::isListening() const {
  return server_->isListening();
}

bool AxServer::listen() {
  if (server_->isListening()) return true;
  path_ = Paths::dockSocketPath();
  const QFileInfo folder(QFileInfo(path_).absolutePath());
  if (!folder.exists()) {
    // Only the runtime folder itself is created, privately; never a whole tree of parents.
    if (!QDir().mkdir(folder.absoluteFilePath())) return false;
    ::chmod(QFile::encodeName(folder.absoluteFilePath()).constData(), 0700);
  }
  if (!QFileInfo(folder.absoluteFilePath()).isDir()) return false;

  // The caller made sure no other Dock is alive, so a socket file here is stale.
  QLocalServer::removeServer(path_);
  const mode_t previous = ::umask(0177);
  const bool ok = server_->listen(path_);
  ::umask(previous);
  if (!ok) return false;
  ::chmod(QFile::encodeName(path_).constData(), 0600);
  return true;
}

void AxServer::close() {
  if (!server_->isListening()) return;
  server_->close();  // also removes the socket file
  // Clients still connected see their connection end and reconnect to the next Dock.
  for (QLocalSocket* socket : findChildren<QLocalSocket*>()) socket->abort();
}

bool AxServer::mayUseAccessibility(const QString& bundleId) {
  return bundleId == QLatin1String("com.apple.dock") || Trust::isProcessTrusted(bundleId);
}

void AxServer::accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    socket->setParent(this);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (connections_.size() >= std::size_t(kMaxConnections) || !peerIsSameUser(socket)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    connections_[socket] = Connection{};
    connect(socket, &QObject::destroyed, this, [this, socket] { connections_.erase(socket); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
  }
}

void AxServer::readFrom(QLocalSocket* socket) {
  const auto found = connections_.find(socket);
  if (found == connections_.end()) return;
  Connection* state = &found->second;
  const QByteArray bytes = socket->readAll();
  if (!state->reader.append(bytes)) {
    socket->abort();
    return;
  }
  while (std::optional<QByteArray> line = state->reader.takeLine()) {
    if (!state->bundleId) {
      state->bundleId = AxWire::decodeHello(*line);
      if (!state->bundleId) {
        socket->abort();
        return;
      }
      continue;
    }
    const QByteArray reply = tree_.answer(*line, mayUseAccessibility(*state->bundleId));
    if (reply.isEmpty()) {
      socket->abort();
      return;
    }
    socket->write(reply);
  }
  if (state->reader.overflowed()) socket->abort();
  socket->flush();
}

}  // namespace kestrelle::simdock
