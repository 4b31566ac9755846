#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <unordered_map>

#include "platform/ax_protocol.h"

class QLocalServer;
class QLocalSocket;

namespace kestrelle::simdock {

class AxTree;

// Serves the Dock's accessibility tree on the Unix socket Paths::dockSocketPath(). Each client
// must be the same user (checked with SO_PEERCRED), names its bundle identifier in a hello line,
// and gets answers only while that identifier is listed in the privacy record, checked on every
// request, because trust can be withdrawn at any moment.
class AxServer : public QObject {
  Q_OBJECT
 public:
  explicit AxServer(const AxTree& tree, QObject* parent = nullptr);
  ~AxServer() override;

  // Listens at the socket path, replacing a stale socket file left by a Dock that died. False
  // when the folder is unusable; the Dock then runs without accessibility and tries again later.
  bool listen();
  bool isListening() const;
  // Stops listening and removes the socket file.
  void close();

 private:
  struct Connection {
    AxWire::LineReader reader;
    std::optional<QString> bundleId;  // set by the client's hello
  };
  void accept();
  void readFrom(QLocalSocket* socket);
  static bool mayUseAccessibility(const QString& bundleId);

  const AxTree& tree_;
  QLocalServer* server_;
  QString path_;
  std::unordered_map<QLocalSocket*, Connection> connections_;
};

}  // namespace kestrelle::simdock
