// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Plank's client and watcher against a stand-in that owns Plank's name on a private bus and
// answers as a broken or hostile Plank might: wrong types, ten thousand items, coordinates off any
// screen, or no answer at all. Nothing may crash or hang, and a reply that does not decode is
// logged.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <limits>
#include <memory>

#include "platform/plank/plank_client.h"
#include "platform/plank/plank_dock_host.h"
#include "platform/plank/plank_launcher_store.h"
#include "platform/plank/plank_watcher.h"
#include "private_bus.h"

using namespace kestrelle;

namespace {

enum class Mode {
  Good,
  ListOfInts,
  TenThousand,
  HoverOfDoubles,
  HoverNaN,
  HoverOffScreen,
  Silent,
  Slow60,  // 60 launchers, every call answered 200 ms after it came (a Plank that swaps)
};

// Plank's object, answered from a thread of its own so that the client's blocking calls on the
// main thread can be answered (or left unanswered).
class FakePlank : public QDBusVirtualObject {
 public:
  std::atomic<Mode> mode{Mode::Good};
  std::atomic<int> calls{0};

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != QLatin1String(Plank::kInterface)) return false;
    ++calls;
    const Mode m = mode;
    if (m == Mode::Silent) return true;  // never answers
    if (m == Mode::Slow60) return answerSlowly(message, connection);
    const QString member = message.member();
    QVariantList answer;
    if (member == "GetPersistentApplications") {
      if (m == Mode::ListOfInts) {
        answer = {QVariant::fromValue(QList<int>{1, 2, 3})};
      } else if (m == Mode::TenThousand) {
        QStringList many;
        for (int i = 0; i < 10000; ++i) many << QStringLiteral("file:///apps/%1.desktop").arg(i);
        answer = {many};
      } else {
        answer = {QStringList{"file:///apps/mail.desktop", "file:///apps/files.desktop",
                              "docklet://clock"}};
      }
    } else if (member == "GetTransientApplications") {
      answer = {QStringList{"file:///apps/term.desktop"}};
    } else if (member == "GetHoverPosition") {
      const QString uri = message.arguments().value(0).toString();
      const int index = uri.contains("mail")    ? 0
                        : uri.contains("files") ? 1
                        : uri.contains("clock") ? 2
                                                : 3;
      const int x = 630 + 60 * index;
      if (m == Mode::HoverOfDoubles)
        answer = {double(x), 834.0, 3, true};
      else if (m == Mode::HoverNaN)
        answer = {std::numeric_limits<double>::quiet_NaN(), 834.0, 3, true};
      else if (m == Mode::HoverOffScreen)
        answer = {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 3, true};
      else
        answer = {x, 834, 3, true};
    } else {
      return false;
    }
    connection.send(message.createReply(answer));
    ++replies;
    return true;
  }

  std::atomic<int> replies{0};

 private:
  bool answerSlowly(const QDBusMessage& message, const QDBusConnection& connection) {
    const QString member = message.member();
    QVariantList answer;
    if (member == "GetPersistentApplications") {
      QStringList sixty;
      for (int i = 0; i < 60; ++i) sixty << QStringLiteral("file:///apps/%1.desktop").arg(i);
      answer = {sixty};
    } else if (member == "GetTransientApplications") {
      answer = {QStringList{}};
    } else if (member == "GetHoverPosition") {
      const QString uri = message.arguments().value(0).toString();
      const int index = uri.section('/', -1).section('.', 0, 0).toInt();
      answer = {30 + 60 * index, 834, 3, true};
    } else {
      return false;
    }
    message.setDelayedReply(true);
    QTimer::singleShot(200, this, [this, reply = message.createReply(answer), connection] {
      QDBusConnection(connection).send(reply);
      ++replies;
    });
    return true;
  }
};

// Owns Plank's name on its own connection, on its own thread.
class FakeService : public QObject {
 public:
  explicit FakeService(const QString& address) : address_(address) {
    thread_.start();
    moveToThread(&thread_);
    // QtDBus hands a call to its object's thread: Plank's must not be the blocked main thread.
    plank.moveToThread(&thread_);
    QMetaObject::invokeMethod(
        this, [this] { setUp(); }, Qt::BlockingQueuedConnection);
  }
  ~FakeService() override {
    QMetaObject::invokeMethod(
        this,
        [] {
          QDBusConnection bus(QStringLiteral("fake-plank"));
          bus.unregisterObject(Plank::kDockPath);
          bus.unregisterService(Plank::kService);
          QDBusConnection::disconnectFromBus(QStringLiteral("fake-plank"));
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
  }
  FakePlank plank;

  void setOwner(bool owns) {
    QMetaObject::invokeMethod(
        this,
        [owns] {
          QDBusConnection bus(QStringLiteral("fake-plank"));
          if (owns)
            bus.registerService(Plank::kService);
          else
            bus.unregisterService(Plank::kService);
        },
        Qt::BlockingQueuedConnection);
  }
  // `count` signals `gapMs` apart, sent from the stand-in's thread; `lastSent` turns true just
  // before the last one goes out.
  void emitBurst(int count, int gapMs, std::atomic<bool>* lastSent) {
    QMetaObject::invokeMethod(this, [=] {
      QDBusConnection bus(QStringLiteral("fake-plank"));
      for (int i = 0; i < count; ++i) {
        if (i + 1 == count) *lastSent = true;
        bus.send(QDBusMessage::createSignal(Plank::kDockPath, Plank::kInterface, "Changed"));
        QThread::msleep(gapMs);
      }
    });
  }
  void emitChanged() {
    QMetaObject::invokeMethod(
        this,
        [] {
          QDBusConnection(QStringLiteral("fake-plank"))
              .send(QDBusMessage::createSignal(Plank::kDockPath, Plank::kInterface, "Changed"));
        },
        Qt::BlockingQueuedConnection);
  }

 private:
  void setUp() {
    QDBusConnection bus = QDBusConnection::connectToBus(address_, QStringLiteral("fake-plank"));
    bus.registerVirtualObject(Plank::kDockPath, &plank);
    bus.registerService(Plank::kService);
  }
  QString address_;
  QThread thread_;
};

QStringList& plankLog() {
  static QStringList lines;
  return lines;
}

class PlankBus : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QCoreApplication::instance()) app_ = std::make_unique<QCoreApplication>(argc_, argv_);
    ASSERT_FALSE(bus_.address().isEmpty()) << "dbus-daemon did not start";
    client_ = QDBusConnection::connectToBus(bus_.address(), QStringLiteral("client"));
    ASSERT_TRUE(client_.isConnected());
    plankLog().clear();
    previous_ = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
          if (type >= QtWarningMsg && context.category &&
              QLatin1String(context.category) == QLatin1String("kestrelle.plank"))
            plankLog().append(text);
          if (qEnvironmentVariableIsSet("PLANK_TEST_VERBOSE"))
            fprintf(stderr, "%s\n", qPrintable(text));
        });
  }
  void TearDown() override {
    qInstallMessageHandler(previous_);
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
  }

  PrivateBus bus_;
  QDBusConnection client_{QString()};
  std::unique_ptr<QCoreApplication> app_;
  QtMessageHandler previous_ = nullptr;
  int argc_ = 1;
  char arg0_[8] = "plank";
  char* argv_[2] = {arg0_, nullptr};
};

std::vector<QString> keysOf(const std::vector<DockItem>& items) {
  std::vector<QString> keys;
  for (const DockItem& item : items) keys.push_back(item.key);
  return keys;
}

}  // namespace

TEST_F(PlankBus, ReadsPlanksItemsInTheDesktopsSpace) {
  FakeService service(bus_.address());
  Plank::Client reader(client_, nullptr);

  const std::optional<std::vector<DockItem>> items = reader.readItems();
  ASSERT_TRUE(items);
  EXPECT_EQ(keysOf(*items), (std::vector<QString>{"/apps/mail.desktop", "/apps/files.desktop",
                                                  "docklet://clock", "/apps/term.desktop"}));
  EXPECT_EQ(items->at(0).title, "mail");
  EXPECT_EQ(items->at(0).frame, QRectF(606, 840, 48, 48));
  EXPECT_EQ(items->at(3).frame, QRectF(606 + 180, 840, 48, 48));
  // Two lists and one hover position per item.
  EXPECT_EQ(reader.callCount(), 2u + 4u);
  EXPECT_TRUE(plankLog().isEmpty());
}

TEST_F(PlankBus, NoPlankOnTheBusIsNoDock) {
  Plank::Client reader(client_, nullptr);
  QElapsedTimer t;
  t.start();
  EXPECT_FALSE(reader.readItems());
  EXPECT_LT(t.elapsed(), 1000);
  EXPECT_TRUE(plankLog().isEmpty());
}

TEST_F(PlankBus, HostileRepliesReadAsNoDockBoundedAndLoggedOnce) {
  struct Row {
    Mode mode;
    const char* logged;  // what the log line names; null: nothing to log
  };
  const Row rows[] = {
      {Mode::ListOfInts, "GetPersistentApplications"},
      {Mode::TenThousand, "GetPersistentApplications"},
      {Mode::HoverOfDoubles, "GetHoverPosition"},
      {Mode::HoverNaN, "GetHoverPosition"},
      {Mode::HoverOffScreen, "GetHoverPosition"},
      {Mode::Silent, nullptr},
  };
  FakeService service(bus_.address());
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.mode));
    service.plank.mode = row.mode;
    plankLog().clear();
    Plank::Client reader(client_, nullptr, 250);
    for (int read = 0; read < 2; ++read) {
      QElapsedTimer t;
      t.start();
      EXPECT_FALSE(reader.readItems());
      // One timeout at most: the read stops at the first call that fails.
      EXPECT_LT(t.elapsed(), 1000);
    }
    if (row.logged) {
      ASSERT_EQ(plankLog().size(), 1) << plankLog().join('\n').toStdString();
      EXPECT_TRUE(plankLog().first().contains(row.logged)) << plankLog().first().toStdString();
      EXPECT_TRUE(plankLog().first().contains("does not decode"));
    } else {
      EXPECT_TRUE(plankLog().isEmpty());
      // Each read asks for both lists at once and stops there: no hover position is asked.
      EXPECT_EQ(reader.callCount(), 4u);
    }
  }
  // And it recovers as soon as Plank answers properly again.
  service.plank.mode = Mode::Good;
  Plank::Client reader(client_, nullptr);
  const auto items = reader.readItems();
  ASSERT_TRUE(items);
  EXPECT_EQ(items->size(), 4u);
}

TEST_F(PlankBus, WatcherSpeaksForChangedAndForPlankComingAndGoing) {
  auto service = std::make_unique<FakeService>(bus_.address());
  Plank::Watcher watcher(client_, nullptr);
  QSignalSpy spy(&watcher, &Plank::Watcher::changed);
  // Let the watcher's match rules reach the bus before anything happens.
  QTest::qWait(200);
  ASSERT_TRUE(spy.isEmpty());

  service->emitChanged();
  ASSERT_TRUE(spy.wait(2000));
  EXPECT_EQ(spy.size(), 1);

  service->setOwner(false);  // Plank quits
  ASSERT_TRUE(spy.wait(2000));
  service->setOwner(true);  // and starts again
  ASSERT_TRUE(spy.wait(2000));
  QTest::qWait(100);
  EXPECT_EQ(spy.size(), 3);

  // Nothing was asked of Plank.
  EXPECT_EQ(service->plank.calls.load(), 0);
}

TEST_F(PlankBus, WatcherHearsChangedOnlyFromPlanksOwnConnection) {
  FakeService service(bus_.address());
  Plank::Watcher watcher(client_, nullptr);
  QSignalSpy spy(&watcher, &Plank::Watcher::changed);
  QDBusConnection intruder =
      QDBusConnection::connectToBus(bus_.address(), QStringLiteral("intruder"));
  ASSERT_TRUE(intruder.isConnected());
  QTest::qWait(200);

  // The same signal on Plank's path and interface from a client that does not own Plank's name.
  for (int i = 0; i < 20; ++i)
    intruder.send(QDBusMessage::createSignal(Plank::kDockPath, Plank::kInterface, "Changed"));
  QTest::qWait(300);
  EXPECT_TRUE(spy.isEmpty());

  service.emitChanged();
  EXPECT_TRUE(spy.wait(2000));
  QDBusConnection::disconnectFromBus(QStringLiteral("intruder"));
}

TEST_F(PlankBus, WatcherFoldsABurstOfChangedAndSpeaksAfterItsLast) {
  FakeService service(bus_.address());
  Plank::Watcher watcher(client_, nullptr);
  QTest::qWait(200);
  std::atomic<bool> lastSent{false};
  int heard = 0;
  bool heardAfterLast = false;
  QObject::connect(&watcher, &Plank::Watcher::changed, [&] {
    ++heard;
    if (lastSent) heardAfterLast = true;
  });

  // 200 signals about 4 ms apart: each would reach the event loop on a turn of its own.
  constexpr int kBurst = 200;
  service.emitBurst(kBurst, 4, &lastSent);
  QElapsedTimer t;
  t.start();
  while (!lastSent && t.elapsed() < 10000) QTest::qWait(20);
  ASSERT_TRUE(lastSent);
  QTest::qWait(300);
  EXPECT_GE(heard, 1);
  EXPECT_LE(heard, kBurst / 4) << "a burst is read once per interval, not once per signal";
  EXPECT_TRUE(heardAfterLast) << "the burst's last change was not followed by a changed()";
}

TEST_F(PlankBus, AProgramOwningPlanksNameThatIsNotPlankIsNotEnded) {
  // The stand-in owns the name from this very test process: were it ended, the test would die.
  FakeService service(bus_.address());
  Plank::LauncherStore store(client_, QStringLiteral("dock1"), 300);
  const std::optional<LauncherSort::Process> found = store.running();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->pid, QCoreApplication::applicationPid());
  EXPECT_FALSE(LauncherSort::isPlank(*found));
  EXPECT_EQ(store.restart(*found), LauncherSort::Store::Restart::WouldNotQuit);
}

TEST_F(PlankBus, ASlowPlankIsReadInTheBackgroundNeverWaitedFor) {
  qputenv("GSETTINGS_BACKEND", "memory");  // Plank's settings, not the user's
  FakeService service(bus_.address());
  service.plank.mode = Mode::Slow60;
  Plank::Host host(client_);
  QSignalSpy changed(&host, &DockHost::changed);

  // The first look starts a read and answers from what is known: nothing yet. Were it to wait,
  // Plank would have answered by then (62 calls, 200 ms each).
  EXPECT_FALSE(host.source().items());
  EXPECT_LT(service.plank.replies.load(), 60) << "the read waited on Plank";

  // The read completes while the event loop runs, and the host says so.
  std::optional<std::vector<DockItem>> items;
  QElapsedTimer t;
  t.start();
  while (!items && t.elapsed() < 20000) {
    changed.wait(1000);
    items = host.source().items();
  }
  ASSERT_TRUE(items) << "no read of the slow Plank ever completed";
  ASSERT_EQ(items->size(), 60u);
  EXPECT_EQ(items->at(59).frame, QRectF(30 + 60 * 59 - 24, 840, 48, 48));
}
