// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "ax_server.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ax_tree.h"
#include "platform/trust.h"
#include "settings/paths.h"

namespace kestrelle::simdock {
namespace {

bool peerIsSameUser(QLocalSocket* socket) {
  ucred peer{};
  socklen_t length = sizeof(peer);
  const int fd = int(socket->socketDescriptor());
  return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
         peer.uid == ::getuid();
}

}  // namespace

AxServer::AxServer(const AxTree& tree, AxServerLimits limits, QObject* parent)
    : QObject(parent), tree_(tree), limits_(limits), server_(new QLocalServer(this)) {
  limits_.maxConnections = std::max(limits_.maxConnections, 1);
  server_->setMaxPendingConnections(limits_.maxConnections);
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
    if (!peerIsSameUser(socket)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // Refusing the newcomer would let whoever holds every connection lock everyone else out;
    // the connection that has been quiet longest is the one least likely to be missed.
    if (connections_.size() >= std::size_t(limits_.maxConnections)) makeRoom();
    Connection& state = connections_[socket];
    state.lastActive = ++activity_;
    state.expiry = new QTimer(socket);
    state.expiry->setSingleShot(true);
    connect(state.expiry, &QTimer::timeout, this, [this, socket] { drop(socket); });
    state.expiry->start(limits_.helloTimeout);
    connect(socket, &QObject::destroyed, this, [this, socket] { connections_.erase(socket); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
  }
}

void AxServer::makeRoom() {
  auto oldest = connections_.end();
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    if (oldest == connections_.end() || it->second.lastActive < oldest->second.lastActive)
      oldest = it;
  }
  if (oldest != connections_.end()) drop(oldest->first);
}

// Forgets the connection at once, so that it no longer counts against the limit, and closes it.
void AxServer::drop(QLocalSocket* socket) {
  if (connections_.erase(socket) == 0) return;
  socket->abort();
  socket->deleteLater();
}

void AxServer::readFrom(QLocalSocket* socket) {
  const auto found = connections_.find(socket);
  if (found == connections_.end()) return;
  Connection* state = &found->second;
  const QByteArray bytes = socket->readAll();
  if (!state->reader.append(bytes)) {
    drop(socket);
    return;
  }
  while (std::optional<QByteArray> line = state->reader.takeLine()) {
    state->lastActive = ++activity_;
    state->expiry->start(limits_.idleTimeout);
    if (!state->bundleId) {
      state->bundleId = AxWire::decodeHello(*line);
      if (!state->bundleId) {
        drop(socket);
        return;
      }
      continue;
    }
    const QByteArray reply = tree_.answer(*line, mayUseAccessibility(*state->bundleId));
    if (reply.isEmpty()) {
      drop(socket);
      return;
    }
    socket->write(reply);
    // The socket keeps whatever the client has not taken yet; a client that asks and never reads
    // would otherwise grow the Dock without bound.
    if (socket->bytesToWrite() > limits_.maxUnsentBytes) socket->flush();
    if (socket->bytesToWrite() > limits_.maxUnsentBytes) {
      drop(socket);
      return;
    }
  }
  if (state->reader.overflowed()) {
    drop(socket);
    return;
  }
  socket->flush();
}

}  // namespace kestrelle::simdock
