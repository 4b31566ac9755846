// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// One running kestrelle per session: the rendezvous that makes a launch the first or a later one,
// which no other user can take or reach and no cleaner can take away, the hand-over, and a server
// that silent or numerous peers cannot stop.
#include <gtest/gtest.h>

#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "other_user.h"
#include "platform/single_instance.h"
#include "pump.h"
#include "settings/paths.h"
#include "temp_env.h"

using namespace kestrelle;
using namespace std::chrono_literals;

namespace {

// True once the server has closed its end: the peer reads end of file.
bool closedByServer(int fd) {
  char c;
  return ::recv(fd, &c, 1, MSG_DONTWAIT) == 0;
}

// Every descriptor this process may still open, used up until the object goes; the limit is put
// back as it was.
class NoMoreDescriptors {
 public:
  NoMoreDescriptors() {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    int highest = 2;
    if (DIR* open = ::opendir("/proc/self/fd")) {
      while (const dirent* entry = ::readdir(open))
        highest = std::max(highest, std::atoi(entry->d_name));
      ::closedir(open);
    }
    rlimit low = saved_;
    low.rlim_cur = rlim_t(highest + 1);
    ::setrlimit(RLIMIT_NOFILE, &low);
    // The numbers below the limit that are free now.
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) held_.push_back(fd);
  }
  ~NoMoreDescriptors() {
    for (int fd : held_) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved_);
  }

 private:
  rlimit saved_{};
  std::vector<int> held_;
};

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QCoreApplication::instance()) app_ = std::make_unique<QCoreApplication>(argc_, argv_);
  }

  // A later launch's hand-over on a thread of its own, while this thread runs the primary's
  // event loop.
  static bool handOver(int timeoutMs, QString* why = nullptr,
                       SingleInstance::Request request = SingleInstance::Request::reopen) {
    std::future<bool> done = std::async(std::launch::async, [timeoutMs, why, request] {
      return SingleInstance::notifyPrimary(timeoutMs, why, request);
    });
    while (done.wait_for(0ms) != std::future_status::ready) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      ::usleep(1000);
    }
    return done.get();
  }

  TempEnv env_;

 private:
  int argc_ = 1;
  char arg0_[16] = "unit_tests";
  char* argv_[2] = {arg0_, nullptr};
  std::unique_ptr<QCoreApplication> app_;
};

TEST_F(SingleInstanceTest, OneInstancePerSession) {
  auto first = std::make_unique<SingleInstance>();
  ASSERT_EQ(first->role(), SingleInstance::Role::primary) << first->error().toStdString();
  int reopens = 0;
  QObject::connect(first.get(), &SingleInstance::reopenRequested, [&reopens] { ++reopens; });
  ASSERT_TRUE(first->listen());
  EXPECT_EQ(SingleInstance().role(), SingleInstance::Role::secondary);
  EXPECT_TRUE(handOver(3000));
  EXPECT_EQ(reopens, 1);

  {
    // Another session has its own instance.
    TempEnv other;
    EXPECT_EQ(SingleInstance().role(), SingleInstance::Role::primary);
  }

  // The rendezvous goes with the process that held it, and so does the socket an instance that
  // was killed leaves behind.
  first.reset();
  EXPECT_EQ(SingleInstance().role(), SingleInstance::Role::primary);
  const QByteArray path = QFile::encodeName(SingleInstance::socketPath());
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
  const int dead = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(::bind(dead, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  ::close(dead);
  ASSERT_TRUE(QFile::exists(SingleInstance::socketPath()));
  SingleInstance next;
  EXPECT_EQ(next.role(), SingleInstance::Role::primary) << next.error().toStdString();
  EXPECT_TRUE(next.listen());
  EXPECT_TRUE(handOver(3000));
}

// A launch's request reaches the running instance as itself; a line it does not know is
// answered with nothing and does nothing.
TEST_F(SingleInstanceTest, EachRequestIsHeardAsItself) {
  SingleInstance primary;
  ASSERT_EQ(primary.role(), SingleInstance::Role::primary) << primary.error().toStdString();
  int reopens = 0;
  int edits = 0;
  QObject::connect(&primary, &SingleInstance::reopenRequested, [&reopens] { ++reopens; });
  QObject::connect(&primary, &SingleInstance::editRequested, [&edits] { ++edits; });
  ASSERT_TRUE(primary.listen());

  EXPECT_TRUE(handOver(3000, nullptr, SingleInstance::Request::edit));
  EXPECT_EQ(edits, 1);
  EXPECT_EQ(reopens, 0);
  EXPECT_TRUE(handOver(3000, nullptr, SingleInstance::Request::reopen));
  EXPECT_EQ(edits, 1);
  EXPECT_EQ(reopens, 1);

  for (const QByteArray& line : {QByteArray("Edit\n"), QByteArray("edit \n"),
                                 QByteArray("editreopen\n"), QByteArray("edit")}) {
    const int fd = SingleInstance::connectToPrimary();
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL),
              ssize_t(line.size()));
    // Half-closed: a line without its end is all the peer will ever say.
    ::shutdown(fd, SHUT_WR);
    QByteArray reply;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1500) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      char buffer[16];
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) reply.append(buffer, qsizetype(n));
      if (n == 0) break;  // dropped
      ::usleep(1000);
    }
    ::close(fd);
    EXPECT_TRUE(reply.isEmpty()) << line.toStdString();
  }
  EXPECT_EQ(edits, 1);
  EXPECT_EQ(reopens, 1);
}

TEST_F(SingleInstanceTest, AnotherUserHoldingTheOldSharedNameChangesNothing) {
  other_user::OldNameHolder holder;
  ASSERT_TRUE(holder.holding());
  SingleInstance first;
  ASSERT_EQ(first.role(), SingleInstance::Role::primary) << first.error().toStdString();
  int reopens = 0;
  QObject::connect(&first, &SingleInstance::reopenRequested, [&reopens] { ++reopens; });
  ASSERT_TRUE(first.listen());
  EXPECT_EQ(SingleInstance().role(), SingleInstance::Role::secondary);
  QString why;
  EXPECT_TRUE(handOver(3000, &why)) << why.toStdString();
  EXPECT_EQ(reopens, 1);

  // Nor can another user take the rendezvous or reach it.
  if (!other_user::canBecomeAnother()) GTEST_SKIP() << "needs root to play another user";
  const QByteArray path = QFile::encodeName(SingleInstance::socketPath());
  ASSERT_TRUE(QFile::exists(SingleInstance::socketPath()));
  const int reached = other_user::run([&path] {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    const bool removed = ::unlink(path.constData()) == 0;
    return connected || removed ? 1 : 0;
  });
  EXPECT_EQ(reached, 0);
  EXPECT_TRUE(handOver(3000));
  EXPECT_EQ(reopens, 2);
}

TEST_F(SingleInstanceTest, ARemovedRendezvousIsMadeAgain) {
  SingleInstance first;
  ASSERT_TRUE(first.listen());
  int reopens = 0;
  QObject::connect(&first, &SingleInstance::reopenRequested, [&reopens] { ++reopens; });
  const QString socket = SingleInstance::socketPath();
  const QString folder = Paths::runtimeDir();
  auto madeAgain = [&] {
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(socket) && t.elapsed() < 3000) pump(10);
    return QFile::exists(socket);
  };
  // A cleaner removes the socket, then the whole folder.
  ASSERT_TRUE(QFile::remove(socket));
  EXPECT_TRUE(madeAgain());
  EXPECT_EQ(SingleInstance().role(), SingleInstance::Role::secondary);
  EXPECT_TRUE(handOver(3000));
  ASSERT_TRUE(QDir(folder).removeRecursively());
  EXPECT_TRUE(madeAgain());
  EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0) << "the folder made again is private";
  EXPECT_EQ(SingleInstance().role(), SingleInstance::Role::secondary);
  EXPECT_TRUE(handOver(3000));
  EXPECT_EQ(reopens, 2);

  // A launch that comes while the socket is gone keeps it: the first never takes a live socket
  // from it, and later launches reach the newer one.
  ASSERT_TRUE(QFile::remove(socket));
  SingleInstance second;
  ASSERT_EQ(second.role(), SingleInstance::Role::primary);
  ASSERT_TRUE(second.listen());
  int reopensOfSecond = 0;
  QObject::connect(&second, &SingleInstance::reopenRequested,
                   [&reopensOfSecond] { ++reopensOfSecond; });
  pump(100);
  env_.writeRawFile(folder + "/something else", "a change in the folder");
  pump(100);
  EXPECT_TRUE(handOver(3000));
  EXPECT_EQ(reopensOfSecond, 1);
  EXPECT_EQ(reopens, 2);
}

TEST_F(SingleInstanceTest, WithoutAPrivateRuntimeFolderALaunchRunsAloneAndSaysWhy) {
  const QString folder = Paths::runtimeDir();
  const QByteArray native = QFile::encodeName(folder);
  struct Case {
    const char* name;
    std::function<void()> spoil;
    const char* reason;
  };
  const Case cases[] = {
      {"open to others", [&] { ::chmod(native.constData(), 0755); }, "open to other users"},
      {"another user's", [&] { ::chown(native.constData(), other_user::kNobody, 0); },
       "belongs to user"},
      {"a file",
       [&] {
         QDir(folder).removeRecursively();
         env_.writeRawFile(folder, "a file where the folder should be");
       },
       "not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "another user's" && !other_user::canBecomeAnother()) continue;
    QDir(folder).removeRecursively();
    QFile::remove(folder);
    ASSERT_TRUE(QDir().mkdir(folder));
    ::chmod(native.constData(), 0700);
    c.spoil();
    SingleInstance launch;
    EXPECT_EQ(launch.role(), SingleInstance::Role::failed);
    EXPECT_TRUE(launch.error().contains(folder)) << launch.error().toStdString();
    EXPECT_TRUE(launch.error().contains(c.reason)) << launch.error().toStdString();
  }
  QFile::remove(folder);
}

TEST_F(SingleInstanceTest, AnInstanceThatDoesNotAnswerIsReportedWithTheReason) {
  SingleInstance deaf;  // holds the name but never listens
  ASSERT_TRUE(deaf.isPrimary());
  QString why;
  QElapsedTimer t;
  t.start();
  EXPECT_FALSE(SingleInstance::notifyPrimary(300, &why));
  EXPECT_LT(t.elapsed(), 2000);
  EXPECT_FALSE(why.isEmpty());

  // Only the line that asks for the panel is answered.
  deaf.listen();
  int reopens = 0;
  QObject::connect(&deaf, &SingleInstance::reopenRequested, [&reopens] { ++reopens; });
  const int peer = SingleInstance::connectToPrimary();
  ASSERT_GE(peer, 0);
  ASSERT_EQ(::send(peer, "open\n", 5, MSG_NOSIGNAL), 5);
  pump(100);
  EXPECT_TRUE(closedByServer(peer));
  EXPECT_EQ(reopens, 0);
  ::close(peer);
}

TEST_F(SingleInstanceTest, SilentPeersAreDroppedAndNeverStopAHandOver) {
  SingleInstance primary;
  ASSERT_TRUE(primary.listen());
  int reopens = 0;
  QObject::connect(&primary, &SingleInstance::reopenRequested, [&reopens] { ++reopens; });

  std::vector<int> silent;
  for (int i = 0; i < 20 * SingleInstance::kMaxPeers; ++i) {
    const int fd = SingleInstance::connectToPrimary();
    ASSERT_GE(fd, 0) << i;
    silent.push_back(fd);
  }
  pump(100);
  EXPECT_LE(primary.peerCount(), SingleInstance::kMaxPeers);
  // Queued behind every silent peer, a launch is still answered at once.
  QElapsedTimer t;
  t.start();
  EXPECT_TRUE(handOver(3000));
  EXPECT_LT(t.elapsed(), SingleInstance::kPeerDeadlineMs);
  EXPECT_EQ(reopens, 1);

  // Whoever stays silent past the deadline is closed.
  pump(SingleInstance::kPeerDeadlineMs + 300);
  EXPECT_EQ(primary.peerCount(), 0);
  int closed = 0;
  for (int fd : silent) {
    closed += closedByServer(fd);
    ::close(fd);
  }
  EXPECT_EQ(closed, int(silent.size()));
  EXPECT_TRUE(handOver(3000));
}

TEST_F(SingleInstanceTest, RunningOutOfDescriptorsNeitherEndsTheServerNorPassesUnnoticed) {
  SingleInstance primary;
  ASSERT_TRUE(primary.listen());
  int reopens = 0;
  QObject::connect(&primary, &SingleInstance::reopenRequested, [&reopens] { ++reopens; });
  const int waiting = SingleInstance::connectToPrimary();
  ASSERT_GE(waiting, 0);
  ASSERT_EQ(::send(waiting, "reopen\n", 7, MSG_NOSIGNAL), 7);
  // Ended once descriptors are free again: the sanitizers' own checks need one to spare.
  std::optional<SingleInstance> starved;
  {
    NoMoreDescriptors exhausted;
    pump(300);  // the server cannot accept meanwhile
    // A launch in this state cannot tell whether another instance runs, and says so.
    starved.emplace();
    EXPECT_EQ(starved->role(), SingleInstance::Role::failed);
    EXPECT_FALSE(starved->error().isEmpty());
  }
  starved.reset();
  // With descriptors free again, the launch that waited is answered, and so are later ones.
  char reply[8] = {};
  QElapsedTimer t;
  t.start();
  ssize_t n = -1;
  while (n < 0 && t.elapsed() < 2000) {
    pump(20);
    n = ::recv(waiting, reply, sizeof reply - 1, MSG_DONTWAIT);
  }
  EXPECT_STREQ(reply, "ok\n");
  ::close(waiting);
  EXPECT_TRUE(handOver(3000));
  EXPECT_EQ(reopens, 2);
}

}  // namespace
