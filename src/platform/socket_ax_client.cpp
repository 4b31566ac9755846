// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/socket_ax_client.h"

#include <QFile>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "platform/dock_process.h"

namespace kestrelle {
namespace {

int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? int(left.count()) : 0;
}

// Waits for `events` on fd until the deadline; false on timeout or error.
bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const int wait = millisecondsUntil(deadline);
    if (wait <= 0) return false;
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, wait);
    if (n > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
    if (n == 0) return false;
    if (errno != EINTR) return false;
  }
}

}  // namespace

SocketAxClient::SocketAxClient(QString bundleId, int timeoutMs)
    : bundleId_(std::move(bundleId)), timeoutMs_(timeoutMs > 0 ? timeoutMs : 1) {}

SocketAxClient::~SocketAxClient() {
  disconnect();
}

void SocketAxClient::disconnect() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  peerPid_ = 0;
  reader_.clear();
  remembered_.clear();
}

std::optional<ax::Element> SocketAxClient::dockApplication() {
  // A connection that is still open is to a Dock that still runs, and the kernel named its
  // process when it was made: no need to read the pid file at every tick.
  if (fd_ >= 0 && peerPid_ > 1 && !connectionLooksStale()) return ax::Element(peerPid_);
  const std::optional<pid_t> pid = DockProcess::runningPid();
  if (!pid) return std::nullopt;
  return ax::Element(*pid);
}

std::optional<std::vector<ax::Element>> SocketAxClient::children(ax::Element element) {
  return ask<std::vector<ax::Element>>({0, AxWire::Op::Children, element, {}},
                                       &AxWire::decodeElements);
}

std::optional<ax::Value> SocketAxClient::attribute(ax::Element element, const QString& name) {
  return ask<ax::Value>({0, AxWire::Op::Attribute, element, {name}}, &AxWire::decodeValue);
}

std::optional<std::vector<ax::Value>> SocketAxClient::attributes(ax::Element element,
                                                                 const QStringList& names) {
  return ask<std::vector<ax::Value>>({0, AxWire::Op::Attributes, element, names},
                                     &AxWire::decodeValues);
}

bool SocketAxClient::ping() {
  return ask<std::monostate>(
             {0, AxWire::Op::Ping, 0, {}},
             [](const QJsonValue&) { return std::optional<std::monostate>(std::in_place); })
      .has_value();
}

// One request and its decoded reply. Absent when the request failed; a reply that does not belong
// to this request, a value of the wrong shape, or any transport trouble also drops the connection.
// A refusal (ok false) is a well-formed answer and keeps it.
//
// An unchanged Dock is asked the same questions and gives the same answers tick after tick, so a
// request's text is built once, and an answer that repeats the last one to the same request byte
// for byte (after the id) is taken from memory instead of being decoded again. Only answers that
// decoded in full are remembered.
template <typename T>
std::optional<T> SocketAxClient::ask(AxWire::Request request,
                                     std::optional<T> (*decode)(const QJsonValue&)) {
  const std::optional<Prepared> prepared = prepare(std::move(request));
  if (!prepared) return std::nullopt;
  const std::optional<QByteArray> answer = exchange(prepared->line);
  if (!answer) return std::nullopt;
  return settle(*prepared, *answer, decode);
}

std::optional<SocketAxClient::Prepared> SocketAxClient::prepare(AxWire::Request request) {
  request.id = nextId_++;
  if (nextId_ > AxWire::kMaxInteger) nextId_ = 1;
  RequestKey key{request.op, request.element, request.names};
  auto known = remembered_.find(key);
  if (known == remembered_.end()) {
    Remembered fresh;
    fresh.body = AxWire::requestBody(request);
    if (fresh.body.isEmpty()) return std::nullopt;
    // Element ids die with their Dock, and a new Dock means a new connection (which forgets them
    // all); the cap only matters for a Dock that keeps growing without a restart.
    if (std::size_t(remembered_.size()) >= kMaxRemembered) remembered_.clear();
    known = remembered_.insert(key, std::move(fresh));
  }
  Prepared prepared{request.id, AxWire::idPrefix(request.id), std::move(key), {}};
  prepared.line = prepared.prefix + known->body;
  return prepared;
}

// The decoded answer to a request that was sent, or absent when it was refused or malformed (the
// latter also drops the connection).
template <typename T>
std::optional<T> SocketAxClient::settle(const Prepared& sent, const QByteArray& answer,
                                        std::optional<T> (*decode)(const QJsonValue&)) {
  // The connection may have been dropped since the request was prepared, and with it everything
  // remembered.
  const auto known = remembered_.find(sent.key);
  const bool prefixed = answer.startsWith(sent.prefix);
  const QByteArrayView tail =
      prefixed ? QByteArrayView(answer).sliced(sent.prefix.size()) : QByteArrayView();
  if (prefixed && known != remembered_.end() && !known->tail.isEmpty() && known->tail == tail) {
    if (const T* value = std::get_if<T>(&known->decoded)) return *value;
  }

  const std::optional<AxWire::Reply> reply = AxWire::decodeReply(answer);
  if (!reply || reply->id != sent.id) {
    disconnect();
    return std::nullopt;
  }
  if (!reply->ok) return std::nullopt;
  std::optional<T> value = decode(reply->value);
  if (!value) {
    disconnect();
    return std::nullopt;
  }
  if (prefixed && known != remembered_.end()) {
    known->tail = tail.toByteArray();
    known->decoded = *value;
  }
  return value;
}

std::vector<std::optional<std::vector<ax::Value>>> SocketAxClient::attributesOfEach(
    const std::vector<ax::Element>& elements, const QStringList& names) {
  std::vector<std::optional<std::vector<ax::Value>>> results(elements.size());
  std::vector<Prepared> sent;
  sent.reserve(elements.size());
  QByteArray lines;
  for (ax::Element element : elements) {
    std::optional<Prepared> prepared = prepare({0, AxWire::Op::Attributes, element, names});
    if (!prepared) return results;  // the names cannot be written: no element's request can
    lines += prepared->line;
    sent.push_back(std::move(*prepared));
  }
  if (sent.empty()) return results;

  const auto timeout = std::chrono::milliseconds(timeoutMs_);
  Clock::time_point deadline = Clock::now() + timeout;
  if (!connected(deadline)) return results;
  if (!sendAll(lines, deadline)) {
    disconnect();
    return results;
  }
  requestCount_ += sent.size();
  for (std::size_t i = 0; i < sent.size(); ++i) {
    const std::optional<QByteArray> answer = readLine(deadline);
    // Bytes beyond the last answer were never asked for.
    if (!answer || (i + 1 == sent.size() && reader_.hasPendingBytes())) {
      disconnect();
      return results;
    }
    results[i] = settle(sent[i], *answer, &AxWire::decodeValues);
    // A malformed answer dropped the connection, and the answers after it with it.
    if (fd_ < 0) return results;
    deadline = Clock::now() + timeout;
  }
  return results;
}

// An open connection, replaced first when it looks stale.
bool SocketAxClient::connected(Clock::time_point deadline) {
  if (fd_ >= 0 && connectionLooksStale()) disconnect();
  return fd_ >= 0 || connectBy(deadline);
}

// Sends one request line and reads the line that answers it.
std::optional<QByteArray> SocketAxClient::exchange(const QByteArray& line) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs_);
  if (!connected(deadline)) return std::nullopt;
  if (!sendAll(line, deadline)) {
    disconnect();
    return std::nullopt;
  }
  ++requestCount_;

  std::optional<QByteArray> answer = readLine(deadline);
  if (!answer || reader_.hasPendingBytes()) {
    disconnect();
    return std::nullopt;
  }
  return answer;
}

// A connection that the Dock closed (it quit or restarted) or that holds bytes nobody asked for
// is not worth a request: it is replaced before sending rather than failing the request.
bool SocketAxClient::connectionLooksStale() const {
  pollfd p{fd_, POLLIN, 0};
  int n;
  do {
    n = ::poll(&p, 1, 0);
  } while (n < 0 && errno == EINTR);
  return n != 0;
}

bool SocketAxClient::connectBy(Clock::time_point deadline) {
  const QByteArray path = QFile::encodeName(Paths::dockSocketPath());
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.isEmpty() || size_t(path.size()) >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.constData(), size_t(path.size()));

  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0) return false;
  int rc;
  do {
    rc = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) {
    // A full backlog (EAGAIN) means a Dock that does not keep up: treat it like no Dock.
    disconnect();
    return false;
  }
  // The socket folder is private, but a socket served by another user is never trusted.
  ucred peer{};
  socklen_t length = sizeof(peer);
  if (::getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid()) {
    disconnect();
    return false;
  }
  peerPid_ = peer.pid;
  if (!sendAll(AxWire::encodeHello(bundleId_), deadline)) {
    disconnect();
    return false;
  }
  return true;
}

bool SocketAxClient::sendAll(const QByteArray& bytes, Clock::time_point deadline) {
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::send(fd_, data, size_t(left), MSG_NOSIGNAL);
    if (n > 0) {
      data += n;
      left -= n;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!waitFor(fd_, POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
  return true;
}

std::optional<QByteArray> SocketAxClient::readLine(Clock::time_point deadline) {
  // Room for the answers about a whole Dock in one read.
  char buffer[16384];
  for (;;) {
    if (std::optional<QByteArray> line = reader_.takeLine()) return line;
    if (reader_.overflowed()) return std::nullopt;
    if (!waitFor(fd_, POLLIN, deadline)) return std::nullopt;
    const ssize_t n = ::recv(fd_, buffer, sizeof(buffer), 0);
    if (n == 0) return std::nullopt;  // the Dock closed the connection
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return std::nullopt;
    }
    if (!reader_.append(buffer, n)) return std::nullopt;
  }
}

}  // namespace kestrelle
