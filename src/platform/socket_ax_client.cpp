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
  reader_.clear();
}

std::optional<ax::Element> SocketAxClient::dockApplication() {
  const std::optional<pid_t> pid = DockProcess::runningPid();
  if (!pid) return std::nullopt;
  return ax::Element(*pid);
}

std::optional<std::vector<ax::Element>> SocketAxClient::children(ax::Element element) {
  const std::optional<AxWire::Reply> reply = roundTrip({0, AxWire::Op::Children, element, {}});
  if (!reply) return std::nullopt;
  std::optional<std::vector<ax::Element>> list = AxWire::decodeElements(reply->value);
  if (!list) disconnect();
  return list;
}

std::optional<ax::Value> SocketAxClient::attribute(ax::Element element, const QString& name) {
  const std::optional<AxWire::Reply> reply = roundTrip({0, AxWire::Op::Attribute, element, {name}});
  if (!reply) return std::nullopt;
  std::optional<ax::Value> value = AxWire::decodeValue(reply->value);
  if (!value) disconnect();
  return value;
}

std::optional<std::vector<ax::Value>> SocketAxClient::attributes(ax::Element element,
                                                                 const QStringList& names) {
  const std::optional<AxWire::Reply> reply = roundTrip({0, AxWire::Op::Attributes, element, names});
  if (!reply) return std::nullopt;
  std::optional<std::vector<ax::Value>> values = AxWire::decodeValues(reply->value);
  if (!values) disconnect();
  return values;
}

bool SocketAxClient::ping() {
  return roundTrip({0, AxWire::Op::Ping, 0, {}}).has_value();
}

// One request and its reply. Absent when the request failed; a reply that does not belong to
// this request, or any transport trouble, also drops the connection. A refusal (ok false) is a
// well-formed answer and keeps it.
std::optional<AxWire::Reply> SocketAxClient::roundTrip(AxWire::Request request) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs_);
  request.id = nextId_++;
  if (nextId_ > AxWire::kMaxInteger) nextId_ = 1;
  const QByteArray line = AxWire::encodeRequest(request);
  if (line.isEmpty()) return std::nullopt;

  if (fd_ >= 0 && connectionLooksStale()) disconnect();
  if (fd_ < 0 && !connectBy(deadline)) return std::nullopt;
  if (!sendAll(line, deadline)) {
    disconnect();
    return std::nullopt;
  }
  ++requestCount_;

  const std::optional<QByteArray> answer = readLine(deadline);
  std::optional<AxWire::Reply> reply = answer ? AxWire::decodeReply(*answer) : std::nullopt;
  if (!reply || reply->id != request.id || reader_.hasPendingBytes()) {
    disconnect();
    return std::nullopt;
  }
  if (!reply->ok) return std::nullopt;
  return reply;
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
  char buffer[4096];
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
