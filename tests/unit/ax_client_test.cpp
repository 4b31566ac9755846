// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include "axwire/ax_protocol.h"
#include "dock_child.h"
#include "platform/socket_ax_client.h"
#include "settings/paths.h"
#include "temp_env.h"

using namespace kestrelle;
using namespace std::chrono_literals;

namespace {

// What the stand-in Dock does with one request.
struct Action {
  QByteArray bytes;  // written as they are; empty and not closing = stay silent
  std::chrono::milliseconds delay{0};
  bool closeAfter = false;
};

Action ok(quint64 id, const QJsonValue& value) {
  return {AxWire::encodeOk(id, value)};
}

// A stand-in Dock on the real socket path, served from its own thread so that the blocking
// client under test can talk to it.
class FakeDock {
 public:
  using Handler = std::function<Action(const AxWire::Request&)>;

  explicit FakeDock(Handler handler) : handler_(std::move(handler)) {
    const QByteArray path = QFile::encodeName(Paths::dockSocketPath());
    listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    EXPECT_EQ(::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    EXPECT_EQ(::listen(listen_, 8), 0);
    EXPECT_EQ(::pipe(stop_), 0);
    thread_ = std::thread([this] { serve(); });
  }

  ~FakeDock() {
    const char byte = 0;
    EXPECT_EQ(::write(stop_[1], &byte, 1), 1);
    thread_.join();
    ::close(listen_);
    ::close(stop_[0]);
    ::close(stop_[1]);
  }

  int connections() const { return connections_; }
  int closedConnections() const { return closed_; }
  // The most requests that arrived in one read: more than one means the client did not wait for
  // each answer before writing the next request.
  int mostRequestsInOneRead() const { return mostInOneRead_; }
  QStringList hellos() const {
    std::lock_guard lock(mutex_);
    return hellos_;
  }

 private:
  struct Peer {
    int fd;
    AxWire::LineReader reader;
    bool greeted = false;
  };

  void serve() {
    std::vector<Peer> peers;
    for (;;) {
      std::vector<pollfd> fds{{stop_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
      for (const Peer& p : peers) fds.push_back({p.fd, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), 1000) < 0) continue;
      if (fds[0].revents) break;
      if (fds[1].revents & POLLIN) {
        peers.push_back({::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC), {}});
        ++connections_;
      }
      for (std::size_t i = 2; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        Peer& peer = peers[i - 2];
        char buffer[4096];
        const ssize_t n = ::recv(peer.fd, buffer, sizeof(buffer), 0);
        if (n <= 0 || !handle(peer, buffer, n)) {
          ::close(peer.fd);
          peer.fd = -1;
          ++closed_;
        }
      }
      std::erase_if(peers, [](const Peer& p) { return p.fd < 0; });
    }
    for (const Peer& p : peers) ::close(p.fd);
  }

  // False when the connection is to be closed.
  bool handle(Peer& peer, const char* data, ssize_t size) {
    peer.reader.append(data, size);
    int inThisRead = 0;
    while (std::optional<QByteArray> line = peer.reader.takeLine()) {
      if (peer.greeted) mostInOneRead_ = std::max(mostInOneRead_.load(), ++inThisRead);
      if (!peer.greeted) {
        peer.greeted = true;
        std::lock_guard lock(mutex_);
        hellos_.append(AxWire::decodeHello(*line).value_or("<bad hello>"));
        continue;
      }
      const std::optional<AxWire::Request> request = AxWire::decodeRequest(*line);
      if (!request) return false;
      const Action action = handler_(*request);
      std::this_thread::sleep_for(action.delay);
      if (!action.bytes.isEmpty())
        ::send(peer.fd, action.bytes.constData(), size_t(action.bytes.size()), MSG_NOSIGNAL);
      if (action.closeAfter) return false;
    }
    return true;
  }

  Handler handler_;
  int listen_ = -1;
  int stop_[2] = {-1, -1};
  std::thread thread_;
  std::atomic<int> connections_{0};
  std::atomic<int> closed_{0};
  std::atomic<int> mostInOneRead_{0};
  mutable std::mutex mutex_;
  QStringList hellos_;
};

// Answers every "children" request with one element derived from its id, so that a reply can
// be told apart from the reply to any other request.
Action childrenById(const AxWire::Request& r) {
  return ok(r.id, AxWire::encodeElements({r.id * 10}));
}

template <typename F>
std::chrono::milliseconds timed(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start);
}

void waitUntil(const std::function<bool()>& condition) {
  for (int i = 0; i < 200 && !condition(); ++i) std::this_thread::sleep_for(5ms);
}

}  // namespace

TEST(SocketAxClient, WithoutADockEveryCallFailsAtOnce) {
  TempEnv env;
  SocketAxClient client("org.kestrelle.Kestrelle", 100);
  EXPECT_FALSE(client.dockApplication());
  const auto elapsed = timed([&] {
    EXPECT_FALSE(client.children(1));
    EXPECT_FALSE(client.attribute(1, "AXRole"));
    EXPECT_FALSE(client.ping());
  });
  EXPECT_LT(elapsed, 50ms);
  EXPECT_EQ(client.requestCount(), 0u);
}

TEST(SocketAxClient, DockApplicationIsTheLivePidFromThePidFile) {
  TempEnv env;
  const pid_t child = recordedDockChild();
  ASSERT_GT(child, 0);
  SocketAxClient client;
  EXPECT_EQ(client.dockApplication(), ax::Element(child));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_FALSE(client.dockApplication());
}

TEST(SocketAxClient, CarriesEachKindOfRequestOverOneConnection) {
  TempEnv env;
  FakeDock dock([](const AxWire::Request& r) {
    switch (r.op) {
      case AxWire::Op::Children:
        return ok(r.id, AxWire::encodeElements({r.element + 1, r.element + 2}));
      case AxWire::Op::Attribute:
        return ok(r.id, AxWire::encodeValue(QString("role of " + r.names[0])));
      case AxWire::Op::Attributes:
        return ok(r.id, AxWire::encodeValues({QString("Mail"), QPointF(1, 2), ax::ErrorValue{}}));
      case AxWire::Op::Ping:
        return ok(r.id, QJsonValue());
    }
    return Action{};
  });
  SocketAxClient client("org.example.Tester", 500);
  EXPECT_EQ(client.children(40), (std::vector<ax::Element>{41, 42}));
  EXPECT_EQ(client.attribute(40, "AXRole"), ax::Value(QString("role of AXRole")));
  EXPECT_EQ(client.attributes(40, {"AXTitle", "AXPosition", "AXURL"}),
            (std::vector<ax::Value>{QString("Mail"), QPointF(1, 2), ax::ErrorValue{}}));
  EXPECT_TRUE(client.ping());
  EXPECT_EQ(client.requestCount(), 4u);
  EXPECT_EQ(dock.connections(), 1);
  EXPECT_EQ(dock.hellos(), QStringList{"org.example.Tester"});
}

TEST(SocketAxClient, SilentDockFailsWithinTheTimeoutAndItsLateReplyIsNeverTaken) {
  TempEnv env;
  std::atomic<int> seen{0};
  FakeDock dock([&](const AxWire::Request& r) {
    Action a = childrenById(r);
    if (seen++ == 0) a.delay = 200ms;  // answers the first request only after the client gave up
    return a;
  });
  SocketAxClient client("org.kestrelle.Kestrelle", 100);
  const auto elapsed = timed([&] { EXPECT_FALSE(client.children(1)); });
  EXPECT_GE(elapsed, 90ms);
  EXPECT_LT(elapsed, 300ms);
  std::this_thread::sleep_for(150ms);  // the late reply has been written by now
  const std::optional<std::vector<ax::Element>> second = client.children(1);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, std::vector<ax::Element>{20});  // the reply to request 2, not request 1
}

TEST(SocketAxClient, BadReplyFailsThatRequestAndTheNextOneReconnects) {
  struct Case {
    const char* name;
    std::function<Action(const AxWire::Request&)> first;
  };
  const std::vector<Case> cases = {
      {"garbage", [](const AxWire::Request&) { return Action{"garbage\n"}; }},
      {"wrong id",
       [](const AxWire::Request& r) {
         return childrenById({r.id + 1, r.op, 0, {}});
       }},
      {"value of the wrong shape",
       [](const AxWire::Request& r) { return ok(r.id, AxWire::encodeValue(QString("x"))); }},
      {"two replies",
       [](const AxWire::Request& r) {
         Action a = childrenById(r);
         a.bytes += a.bytes;
         return a;
       }},
      {"endless line",
       [](const AxWire::Request&) { return Action{QByteArray(AxWire::kMaxLineBytes + 10, 'x')}; }},
      {"hang up",
       [](const AxWire::Request&) {
         return Action{{}, 0ms, true};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempEnv env;
    std::atomic<int> seen{0};
    FakeDock dock(
        [&](const AxWire::Request& r) { return seen++ == 0 ? c.first(r) : childrenById(r); });
    SocketAxClient client("org.kestrelle.Kestrelle", 200);
    EXPECT_FALSE(client.children(1));
    EXPECT_EQ(client.children(1), std::vector<ax::Element>{20});
    EXPECT_EQ(dock.connections(), 2);
  }
}

// Every element's request is written before the first answer is read. Each answer must still
// land in its own element's slot, a refusal must cost only its slot, and trouble in the middle
// must leave the later slots empty and the next call on a new connection.
TEST(SocketAxClient, AttributesOfEachFillEachElementsOwnSlot) {
  using Slots = std::vector<std::optional<std::vector<ax::Value>>>;
  auto titled = [](ax::Element e) {
    return std::vector<ax::Value>{QString::number(e), QPointF(double(e), 0)};
  };
  auto answer = [&](const AxWire::Request& r) {
    return ok(r.id, AxWire::encodeValues(titled(r.element)));
  };
  struct Case {
    const char* name;
    std::function<Action(const AxWire::Request&)> second;  // what the Dock does for element 2
    Slots expected;
    int connectionsAfter;  // once the next call has been made
  };
  const std::vector<Case> cases = {
      {"all answered", answer, {titled(1), titled(2), titled(3)}, 1},
      {"the second refused",
       [](const AxWire::Request& r) { return Action{AxWire::encodeFailure(r.id, "no")}; },
       {titled(1), std::nullopt, titled(3)},
       1},
      {"the second answered under another id",
       [&](const AxWire::Request& r) {
         return ok(r.id + 1, AxWire::encodeValues(titled(r.element)));
       },
       {titled(1), std::nullopt, std::nullopt},
       2},
      {"the Dock quits after the second",
       [&](const AxWire::Request& r) {
         Action a = answer(r);
         a.closeAfter = true;
         return a;
       },
       {titled(1), titled(2), std::nullopt},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempEnv env;
    std::atomic<bool> once{true};
    FakeDock dock([&](const AxWire::Request& r) {
      return r.element == 2 && once.exchange(false) ? c.second(r) : answer(r);
    });
    SocketAxClient client("org.kestrelle.Kestrelle", 200);
    EXPECT_EQ(client.attributesOfEach({1, 2, 3}, {"AXTitle", "AXPosition"}), c.expected);
    EXPECT_EQ(client.requestCount(), 3u);
    EXPECT_GT(dock.mostRequestsInOneRead(), 1);
    // Nothing of the first call is left over to be taken for an answer to the next one.
    EXPECT_EQ(client.attributesOfEach({3, 2}, {"AXTitle", "AXPosition"}),
              (Slots{titled(3), titled(2)}));
    EXPECT_EQ(dock.connections(), c.connectionsAfter);
  }
}

TEST(SocketAxClient, RefusedRequestFailsButKeepsTheConnection) {
  TempEnv env;
  std::atomic<int> seen{0};
  FakeDock dock([&](const AxWire::Request& r) {
    return seen++ == 0 ? Action{AxWire::encodeFailure(r.id, "not trusted")} : childrenById(r);
  });
  SocketAxClient client;
  EXPECT_FALSE(client.children(1));
  EXPECT_TRUE(client.children(1));
  EXPECT_EQ(dock.connections(), 1);
}

TEST(SocketAxClient, DockThatRestartedBetweenRequestsCostsNoFailedRequest) {
  TempEnv env;
  FakeDock dock([](const AxWire::Request& r) {
    Action a = childrenById(r);
    a.closeAfter = true;  // the Dock quits after every answer
    return a;
  });
  SocketAxClient client;
  EXPECT_TRUE(client.children(1));
  waitUntil([&] { return dock.closedConnections() == 1; });
  // Writing into the closed connection would raise SIGPIPE; the client notices and reconnects.
  EXPECT_EQ(client.children(1), std::vector<ax::Element>{20});
  EXPECT_EQ(dock.connections(), 2);
}

// An unchanged Dock answers the same bytes every tick, and the client decodes them only once. What
// it remembers must never stand in for an answer that differs, or for one to another request.
TEST(SocketAxClient, RepeatedAnswersAreTakenFromMemoryOnlyWhenTheyMatchExactly) {
  TempEnv env;
  // What the Dock answers to children(1), request after request; a wrong id repeats the tail of
  // the last answer after the id of the next request.
  struct Step {
    std::vector<ax::Element> answer;
    bool wrongId = false;
    std::optional<std::vector<ax::Element>> expected;
  };
  const std::vector<Step> steps = {
      {{5, 6}, false, {{5, 6}}},    {{5, 6}, false, {{5, 6}}},
      {{5, 7}, false, {{5, 7}}},                                // one element changed
      {{5, 7}, true, std::nullopt}, {{5, 7}, false, {{5, 7}}},  // after the reconnect
  };
  std::atomic<std::size_t> next{0};
  FakeDock dock([&](const AxWire::Request& r) {
    if (r.element == 2) return ok(r.id, AxWire::encodeElements({9}));
    const Step& step = steps[std::min(next++, steps.size() - 1)];
    return ok(step.wrongId ? r.id + 1 : r.id, AxWire::encodeElements(step.answer));
  });
  SocketAxClient client("org.kestrelle.Kestrelle", 200);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(client.children(1), steps[i].expected);
    // Another element's answer is its own, whatever the first one remembered.
    EXPECT_EQ(client.children(2), std::vector<ax::Element>{9});
  }
  EXPECT_EQ(dock.connections(), 2);
}

// While its connection stays open the Dock is known without reading the pid file; once the Dock
// hangs up, only the pid file counts again.
TEST(SocketAxClient, TheDockBehindAnOpenConnectionIsItsPeer) {
  TempEnv env;  // no pid file at all
  std::atomic<bool> hangUp{false};
  FakeDock dock([&](const AxWire::Request& r) {
    Action a = childrenById(r);
    a.closeAfter = hangUp.load();
    return a;
  });
  SocketAxClient client;
  EXPECT_FALSE(client.dockApplication());
  ASSERT_TRUE(client.children(1));
  // The stand-in Dock runs inside this test process.
  EXPECT_EQ(client.dockApplication(), ax::Element(::getpid()));
  hangUp = true;
  ASSERT_TRUE(client.children(1));
  waitUntil([&] { return dock.closedConnections() == 1; });
  EXPECT_FALSE(client.dockApplication());
}
