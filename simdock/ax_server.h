// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <optional>
#include <unordered_map>

#include "axwire/ax_protocol.h"

class QLocalServer;
class QLocalSocket;
class QTimer;

namespace kestrelle::simdock {

class AxTree;

// What one client may hold of the Dock. Every process of the user can connect, so none of them
// may be able to use up the Dock's connections or memory and so lock the others out.
struct AxServerLimits {
  // Open connections at most; a new one beyond this closes the one idle for longest.
  int maxConnections = 64;
  // A new connection must name its bundle identifier this soon.
  std::chrono::milliseconds helloTimeout{1000};
  // A connection that sends no request for this long is closed. A client reconnects on its next
  // request, so this costs a well-behaved client nothing.
  std::chrono::milliseconds idleTimeout{30000};
  // Replies written but not yet taken by the client; a client that sends requests and does not
  // read its replies is cut off beyond this.
  qint64 maxUnsentBytes = 1024 * 1024;
};

// Serves the Dock's accessibility tree on the Unix socket Paths::dockSocketPath(). Each client
// must be the same user (checked with SO_PEERCRED), names its bundle identifier in a hello line,
// and gets answers only while that identifier is listed in the privacy record, checked on every
// request, because trust can be withdrawn at any moment.
class AxServer : public QObject {
  Q_OBJECT
 public:
  explicit AxServer(const AxTree& tree, AxServerLimits limits = {}, QObject* parent = nullptr);
  ~AxServer() override;

  // Listens at the socket path, replacing a stale socket file left by a Dock that died. False
  // when the folder is unusable; the Dock then runs without accessibility and tries again later.
  bool listen();
  bool isListening() const;
  // Stops listening and removes the socket file.
  void close();

  int connectionCount() const { return int(connections_.size()); }

 private:
  struct Connection {
    AxWire::LineReader reader;
    std::optional<QString> bundleId;  // set by the client's hello
    QTimer* expiry = nullptr;         // the hello deadline, then the idle timeout
    quint64 lastActive = 0;           // the server's activity count at its last complete line
  };
  void accept();
  void readFrom(QLocalSocket* socket);
  void drop(QLocalSocket* socket);
  void makeRoom();
  static bool mayUseAccessibility(const QString& bundleId);

  const AxTree& tree_;
  AxServerLimits limits_;
  QLocalServer* server_;
  QString path_;
  std::unordered_map<QLocalSocket*, Connection> connections_;
  quint64 activity_ = 0;
};

}  // namespace kestrelle::simdock
