// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Kestrelle beside a Plank that answers slowly: a stand-in owning Plank's name on the test's own
// bus answers every call 200 ms after it came, with 60 launchers (as a Plank that swaps does).
// Kestrelle must go on answering its user: a second launch is answered within a second, while the
// stand-in is being read.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>

#include "desktop.h"
#include "plank_desktop.h"
#include "platform/plank/plank_reply.h"
#include "settings/paths.h"

using namespace kestrelle;
using namespace std::chrono_literals;

namespace {

// Plank's object, answered 200 ms late from a thread of its own.
class SlowObject : public QDBusVirtualObject {
 public:
  std::atomic<int> hoverCalls{0};

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != QLatin1String(Plank::kInterface)) return false;
    const QString member = message.member();
    QVariantList answer;
    if (member == "GetPersistentApplications") {
      QStringList sixty;
      for (int i = 0; i < 60; ++i) sixty << QStringLiteral("file:///apps/%1.desktop").arg(i);
      answer = {sixty};
    } else if (member == "GetTransientApplications") {
      answer = {QStringList{}};
    } else if (member == "GetHoverPosition") {
      ++hoverCalls;
      const int index = message.arguments().value(0).toString().section('/', -1).toInt();
      answer = {20 + 24 * index, 880, 3, true};
    } else {
      return false;
    }
    message.setDelayedReply(true);
    QTimer::singleShot(200, this, [reply = message.createReply(answer), connection] {
      QDBusConnection(connection).send(reply);
    });
    return true;
  }
};

class SlowPlank : public QObject {
 public:
  explicit SlowPlank(const QString& address) : address_(address) {
    thread_.start();
    moveToThread(&thread_);
    object.moveToThread(&thread_);
    QMetaObject::invokeMethod(
        this,
        [this] {
          QDBusConnection bus = QDBusConnection::connectToBus(address_, kName);
          bus.registerVirtualObject(QString::fromLatin1(Plank::kDockPath), &object);
          owns_ = bus.registerService(QString::fromLatin1(Plank::kService));
        },
        Qt::BlockingQueuedConnection);
  }
  ~SlowPlank() override {
    QMetaObject::invokeMethod(
        this, [] { QDBusConnection::disconnectFromBus(kName); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
  }
  bool owns() const { return owns_; }
  SlowObject object;

 private:
  static constexpr char kName[] = "slow-plank";
  QString address_;
  QThread thread_;
  bool owns_ = false;
};

}  // namespace

TEST(PlankSlowE2E, ASlowPlankLeavesKestrelleAnsweringASecondLaunch) {
  int argc = 1;
  char name[] = "plank-slow";
  char* argv[] = {name, nullptr};
  std::unique_ptr<QCoreApplication> app;
  if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);

  PlankDesktop plank;  // its display, bus and folders; no Plank is started
  ASSERT_TRUE(plank.ok());
  SlowPlank slow(plank.environment().value("DBUS_SESSION_BUS_ADDRESS"));
  ASSERT_TRUE(slow.owns());
  Desktop& d = plank.desktop();
  plank.startKestrelle();
  ASSERT_TRUE(plank.statusItem(10s));
  // Kestrelle is reading the stand-in: it asked for positions.
  ASSERT_TRUE(Desktop::waitFor([&] { return slow.object.hoverCalls > 0; }, 10s));

  // Read after read of 60 items at 200 ms a call: each second launch must still be answered.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(d.launchAppAgain(1000), 0) << "the second launch was not answered within a second";
  }
  EXPECT_TRUE(d.appRunning());
}
