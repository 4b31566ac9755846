// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QHash>
#include <QString>
#include <chrono>
#include <variant>
#include <vector>

#include <sys/types.h>

#include "axwire/ax_protocol.h"
#include "dock/accessibility.h"
#include "settings/paths.h"

namespace kestrelle {

// The accessibility client that talks to the simulated Dock over its Unix socket. One persistent
// connection, opened on first use and again after any failure, since the Dock restarts often.
// Every request is bounded by the timeout: a Dock that is gone, hangs or answers garbage makes
// that request fail, and the connection is dropped so that a late answer can never be taken for
// the reply to a later request.
class SocketAxClient : public ax::Client {
 public:
  explicit SocketAxClient(QString bundleId = QString::fromLatin1(kBundleIdentifier),
                          int timeoutMs = 250);
  ~SocketAxClient() override;
  SocketAxClient(const SocketAxClient&) = delete;
  SocketAxClient& operator=(const SocketAxClient&) = delete;

  // The running Dock's application element (its process id): the peer of the open connection, or
  // else read from the Dock's pid file. Not a request.
  std::optional<ax::Element> dockApplication() override;
  std::optional<std::vector<ax::Element>> children(ax::Element element) override;
  std::optional<ax::Value> attribute(ax::Element element, const QString& name) override;
  std::optional<std::vector<ax::Value>> attributes(ax::Element element,
                                                   const QStringList& names) override;
  // Writes every element's request at once and then reads the answers, which the Dock gives in
  // order: one wait for the whole Dock instead of one per item. Each answer must come within the
  // timeout of the one before it.
  std::vector<std::optional<std::vector<ax::Value>>> attributesOfEach(
      const std::vector<ax::Element>& elements, const QStringList& names) override;

  // One bare round trip; true when the Dock answered it.
  bool ping();

  // Requests written to the socket so far, answered or not; a call that found no Dock to
  // connect to sent nothing and is not counted.
  quint64 requestCount() const { return requestCount_; }

  // Closes the connection; the next request opens a new one.
  void disconnect();

 private:
  using Clock = std::chrono::steady_clock;

  struct RequestKey;
  struct Prepared;
  template <typename T>
  std::optional<T> ask(AxWire::Request request, std::optional<T> (*decode)(const QJsonValue&));
  std::optional<Prepared> prepare(AxWire::Request request);
  template <typename T>
  std::optional<T> settle(const Prepared& sent, const QByteArray& answer,
                          std::optional<T> (*decode)(const QJsonValue&));
  std::optional<QByteArray> exchange(const QByteArray& line);
  bool connected(Clock::time_point deadline);
  bool connectBy(Clock::time_point deadline);
  bool connectionLooksStale() const;
  bool sendAll(const QByteArray& bytes, Clock::time_point deadline);
  std::optional<QByteArray> readLine(Clock::time_point deadline);

  QString bundleId_;
  int timeoutMs_;
  int fd_ = -1;
  pid_t peerPid_ = 0;  // the process at the other end of fd_
  AxWire::LineReader reader_;
  quint64 nextId_ = 1;
  quint64 requestCount_ = 0;

  // Per request (without its id): its text after the id, and the last answer to it that decoded
  // in full, as the bytes after the id and what they decoded to.
  struct RequestKey {
    AxWire::Op op;
    ax::Element element;
    QStringList names;
    bool operator==(const RequestKey&) const = default;
    friend size_t qHash(const RequestKey& key, size_t seed = 0) {
      return qHashMulti(seed, int(key.op), key.element, key.names.size());
    }
  };
  // A request with its id, ready to be written.
  struct Prepared {
    quint64 id = 0;
    QByteArray prefix;  // the line up to and including the id
    RequestKey key;
    QByteArray line;
  };
  using Decoded =
      std::variant<std::monostate, std::vector<ax::Element>, ax::Value, std::vector<ax::Value>>;
  struct Remembered {
    QByteArray body;
    QByteArray tail;  // empty until an answer decoded
    Decoded decoded;
  };
  static constexpr std::size_t kMaxRemembered = 1024;
  QHash<RequestKey, Remembered> remembered_;
};

}  // namespace kestrelle
