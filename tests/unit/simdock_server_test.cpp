// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <functional>
#include <memory>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "ax_server.h"
#include "ax_tree.h"
#include "axwire/ax_protocol.h"
#include "pump.h"
#include "settings/paths.h"
#include "temp_env.h"

using namespace kestrelle;
using namespace kestrelle::simdock;
using namespace std::chrono_literals;

namespace {

// Runs an AxServer and its clients on one thread over a real Unix socket, and checks the limits
// that keep one client from harming the rest: the number of connections, the time to say hello,
// idle time and unsent bytes. Since server and clients share the thread, nothing may block. The
// client's socket is non-blocking, and waiting is done by pumping events, which is when the server
// gets its turn. This loop tests the condition before the clock and returns false once the time is
// up.
bool pumpUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    pump(2);
  }
  return true;
}

// A client of the Dock's socket that does exactly what a test tells it, without blocking the
// server that runs on the same thread.
class RawClient {
 public:
  // The server must already be listening: a connect that fails is not tried again, only recorded
  // for connected(). The pump afterwards gives the server a turn to accept.
  RawClient() {
    const QByteArray path = QFile::encodeName(Paths::dockSocketPath());
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    pump(5);
  }
  ~RawClient() { ::close(fd_); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return connected_; }

  // Writes every byte, letting the server run whenever the socket is full. False when the
  // server closed the connection or nothing moved for a second.
  bool send(const QByteArray& bytes) {
    qsizetype done = 0;
    QElapsedTimer stuck;
    stuck.start();
    while (done < bytes.size()) {
      // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would
      // end the whole test program.
      const ssize_t n =
          ::send(fd_, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
      if (n > 0) {
        done += n;
        // The second is counted from the last progress, so a slow but moving transfer does not
        // fail.
        stuck.restart();
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        if (stuck.elapsed() > 1000) return false;
        pump(1);
      } else {
        return false;
      }
    }
    pump(1);
    return true;
  }
  bool hello() { return send(AxWire::encodeHello(QStringLiteral("com.apple.dock"))); }
  // Asks for the children of listElement, which has to be set by then.
  bool request(quint64 id) {
    return send(AxWire::encodeRequest({id, AxWire::Op::Children, listElement, {}}));
  }

  // The reply to request `id`, or absent when none came in time.
  std::optional<AxWire::Reply> reply(quint64 id) {
    std::optional<AxWire::Reply> found;
    pumpUntil(
        [&] {
          readAvailable();
          while (std::optional<QByteArray> line = reader_.takeLine()) {
            std::optional<AxWire::Reply> r = AxWire::decodeReply(*line);
            // Replies with another id are dropped, so wait for replies in the order the requests
            // were sent.
            if (r && r->id == id) found = r;
          }
          // A closed connection ends the wait early, as no reply can follow.
          return found.has_value() || closed_;
        },
        1000);
    return found;
  }

  // True once the server has closed the connection, reading away whatever it sent before.
  bool closedByServer(int ms = 500) {
    // An expected false costs the full `ms`, because only the time limit ends the wait.
    pumpUntil(
        [&] {
          readAvailable();
          return closed_;
        },
        ms);
    return closed_;
  }

  // greeted() fills this in from the tree; a client made by hand must set it before calling
  // request().
  ax::Element listElement = 0;

 private:
  // Drains the socket until nothing is waiting. End of stream, or an error other than "try again"
  // or an interrupted call, marks the connection closed.
  void readAvailable() {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::recv(fd_, buffer, sizeof(buffer), 0);
      if (n > 0) {
        reader_.append(buffer, n);
        // Throws away an overlong line so that draining can go on until the close is seen.
        if (reader_.overflowed()) reader_.clear();
        continue;
      }
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) closed_ = true;
      return;
    }
  }

  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
  AxWire::LineReader reader_;
};

class AxServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt allows one application object per process, so one is made only if none exists yet.
    if (!QCoreApplication::instance()) app_ = std::make_unique<QCoreApplication>(argc_, argv_);
    std::vector<AxItem> items;
    // Forty items make a Children reply of some size, which helps the test that fills the send
    // buffers.
    for (int i = 0; i < 40; ++i)
      items.push_back({QStringLiteral("App %1").arg(i), QStringLiteral("AXApplicationDockItem"),
                       QStringLiteral("file:///Applications/App%1.app/").arg(i),
                       QRectF(60.0 * i, 840, 58, 60)});
    tree_.setItems(items);
  }

  // Listening has begun on return, so clients can connect at once. The caller has to keep the
  // pointer, as the server goes with it.
  std::unique_ptr<AxServer> serve(const AxServerLimits& limits) {
    auto server = std::make_unique<AxServer>(tree_, limits);
    EXPECT_TRUE(server->listen());
    return server;
  }

  // A named client that has had one request answered.
  std::unique_ptr<RawClient> greeted(quint64 id = 1) {
    auto client = std::make_unique<RawClient>();
    client->listElement = tree_.listElement();
    EXPECT_TRUE(client->connected());
    EXPECT_TRUE(client->hello());
    EXPECT_TRUE(client->request(id));
    EXPECT_TRUE(client->reply(id));
    return client;
  }

  TempEnv env_;
  AxTree tree_{4242, 7};

 private:
  // QCoreApplication goes on using argc and argv, so these are declared before app_ and destroyed
  // after it.
  int argc_ = 1;
  char arg0_[16] = "unit_tests";
  char* argv_[2] = {arg0_, nullptr};
  std::unique_ptr<QCoreApplication> app_;
};

}  // namespace

TEST_F(AxServerTest, IdleConnectionsCannotLockANewClientOut) {
  AxServerLimits limits;
  limits.maxConnections = 4;
  const auto server = serve(limits);
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 4; ++i) idle.push_back(greeted());
  // All but the second speak again, so the second has been quiet longest.
  for (int i : {0, 2, 3}) {
    ASSERT_TRUE(idle[i]->request(2));
    ASSERT_TRUE(idle[i]->reply(2));
  }

  // A fifth connection at a limit of four: the server has to close the one quiet longest, idle[1],
  // to make room.
  const auto newcomer = greeted();
  EXPECT_TRUE(idle[1]->closedByServer());
  for (int i : {0, 2, 3}) {
    EXPECT_TRUE(idle[i]->request(3));
    EXPECT_TRUE(idle[i]->reply(3)) << i;
  }
  // Three of the old clients and the newcomer.
  EXPECT_EQ(server->connectionCount(), 4);
}

TEST_F(AxServerTest, ConnectionThatDoesNotNameItselfInTimeIsClosed) {
  AxServerLimits limits;
  limits.helloTimeout = 100ms;
  const auto server = serve(limits);
  RawClient silent;
  RawClient partial;  // a hello that never ends
  // Bytes without the end of a line are not a hello, so they must not stop the clock.
  ASSERT_TRUE(partial.send(R"({"hello":"com.apple.d)"));
  const auto named = greeted();
  EXPECT_TRUE(silent.closedByServer(1000));
  EXPECT_TRUE(partial.closedByServer(1000));
  // Waiting 200 ms goes well past the 100 ms limit, which shows that it no longer applies after a
  // hello.
  EXPECT_FALSE(named->closedByServer(200));
}

TEST_F(AxServerTest, ConnectionIdleBeyondTheTimeoutIsClosedAndABusyOneIsNot) {
  AxServerLimits limits;
  limits.idleTimeout = 500ms;
  const auto server = serve(limits);
  const auto idle = greeted();
  const auto busy = greeted();
  // Ten rounds of about 100 ms make a full second, twice the idle limit, while the busy client is
  // never quiet for anything near 500 ms.
  for (quint64 id = 2; id < 12; ++id) {
    pump(100);
    ASSERT_TRUE(busy->request(id));
    ASSERT_TRUE(busy->reply(id)) << id;
  }
  EXPECT_TRUE(idle->closedByServer(500));
  EXPECT_FALSE(busy->closedByServer(50));
  EXPECT_EQ(server->connectionCount(), 1);
}

TEST_F(AxServerTest, ClientThatNeverReadsItsRepliesIsCutOff) {
  AxServerLimits limits;
  limits.maxUnsentBytes = 64 * 1024;
  const auto server = serve(limits);
  RawClient hog;
  hog.listElement = tree_.listElement();
  ASSERT_TRUE(hog.hello());
  // Far more replies than the cap and both socket buffers hold; nothing is ever read.
  const QByteArray one = AxWire::encodeRequest({1, AxWire::Op::Children, tree_.listElement(), {}});
  // Asks the tree directly for the size of one reply, to work out how many requests make 8 MiB of
  // replies. At 512 bytes a reply that would be 16384 requests.
  const qsizetype replyBytes = tree_.answer(one, true).size();
  const qsizetype requests = 8 * 1024 * 1024 / replyBytes;
  bool refused = false;
  // Sent by the hundred. send() returns false once the server hangs up or stops reading for a
  // second, and either ends the loop.
  for (qsizetype i = 0; i < requests && !refused; i += 100) refused = !hog.send(one.repeated(100));
  EXPECT_TRUE(hog.closedByServer());
  EXPECT_EQ(server->connectionCount(), 0);

  // Everyone else is still served.
  greeted();
}
