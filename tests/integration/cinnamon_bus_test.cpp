// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Cinnamon's host against a stand-in that owns Cinnamon's name on a private bus and answers Eval
// as a changed, broken or hostile Cinnamon might: the wrong shape, a huge answer, a refusal, no
// Eval at all, an answer long after the budget, or no Cinnamon on the bus. Nothing may crash or
// hold up the event loop, nothing is guessed, and each fault is logged once.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>

#include "platform/cinnamon/cinnamon_eval.h"
#include "platform/cinnamon/cinnamon_host.h"
#include "private_bus.h"

using namespace kestrelle;
using namespace std::chrono_literals;

namespace {

enum class Mode { Good, WrongShape, Huge, NotJson, Refused, NoEval, Slow };

// What Cinnamon 5.6 answered for two pinned apps on a bottom panel 40 px high.
const char kGood[] =
    R"([{"panel":1,"side":2,"buttons":[)"
    R"({"app":"mail.desktop","pinned":true,"shown":true,"box":[52,860,38,40],"icon":[55,864,32,32]},)"
    R"({"app":"web.desktop","pinned":true,"shown":true,"box":[92,860,38,40],"icon":[95,864,32,32]}]}])";

// Cinnamon's object, answered from a thread of its own.
class FakeCinnamon : public QDBusVirtualObject {
 public:
  std::atomic<Mode> mode{Mode::Good};
  std::atomic<int> calls{0};

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != QLatin1String("org.Cinnamon") ||
        message.member() != QLatin1String("Eval"))
      return false;
    ++calls;
    // The script is the host's fixed one, whatever the answer.
    if (message.arguments().value(0).toString() != Cinnamon::readScript()) return false;
    const Mode m = mode;
    if (m == Mode::NoEval) return false;  // QtDBus answers UnknownMethod
    QVariantList answer;
    switch (m) {
      case Mode::WrongShape:
        answer = {true, QStringLiteral(R"({"lists":[]})")};
        break;
      case Mode::Huge:
        answer = {true, QStringLiteral("[") + QString(8 * 1024 * 1024, ' ') + "]"};
        break;
      case Mode::NotJson:
        answer = {true, QStringLiteral("undefined")};
        break;
      case Mode::Refused:
        answer = {false,
                  QStringLiteral(R"({"message":"applet.getCurrentAppList is not a function"})")};
        break;
      default:
        answer = {true, QString::fromLatin1(kGood)};
    }
    if (m == Mode::Slow) {
      message.setDelayedReply(true);
      QTimer::singleShot(3000, this, [reply = message.createReply(answer), connection] {
        QDBusConnection(connection).send(reply);
      });
      return true;
    }
    connection.send(message.createReply(answer));
    return true;
  }
};

class FakeService : public QObject {
 public:
  explicit FakeService(const QString& address) : address_(address) {
    thread_.start();
    moveToThread(&thread_);
    cinnamon.moveToThread(&thread_);
    QMetaObject::invokeMethod(
        this,
        [this] {
          QDBusConnection bus = QDBusConnection::connectToBus(address_, QStringLiteral("fake"));
          bus.registerVirtualObject(QStringLiteral("/org/Cinnamon"), &cinnamon);
        },
        Qt::BlockingQueuedConnection);
  }
  ~FakeService() override {
    QMetaObject::invokeMethod(
        this,
        [] {
          QDBusConnection bus(QStringLiteral("fake"));
          bus.unregisterObject(QStringLiteral("/org/Cinnamon"));
          QDBusConnection::disconnectFromBus(QStringLiteral("fake"));
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
  }
  void setOwner(bool owns) {
    QMetaObject::invokeMethod(
        this,
        [owns] {
          QDBusConnection bus(QStringLiteral("fake"));
          owns ? bus.registerService(QStringLiteral("org.Cinnamon"))
               : bus.unregisterService(QStringLiteral("org.Cinnamon"));
        },
        Qt::BlockingQueuedConnection);
  }
  FakeCinnamon cinnamon;

 private:
  QString address_;
  QThread thread_;
};

QStringList& cinnamonLog() {
  static QStringList lines;
  return lines;
}

class CinnamonBus : public ::testing::Test {
 protected:
  void SetUp() override {
    // Nothing of the user's own settings: the panel's settings read from memory, the applet's
    // files looked for in a folder of the test's.
    qputenv("GSETTINGS_BACKEND", "memory");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_.path()));
    if (!QCoreApplication::instance()) app_ = std::make_unique<QCoreApplication>(argc_, argv_);
    ASSERT_FALSE(bus_.address().isEmpty()) << "dbus-daemon did not start";
    client_ = QDBusConnection::connectToBus(bus_.address(), QStringLiteral("client"));
    ASSERT_TRUE(client_.isConnected());
    service_ = std::make_unique<FakeService>(bus_.address());
    service_->setOwner(true);
    cinnamonLog().clear();
    previous_ = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
          if (type >= QtWarningMsg && context.category &&
              QLatin1String(context.category) == QLatin1String("kestrelle.cinnamon"))
            cinnamonLog().append(text);
        });
  }
  void TearDown() override {
    qInstallMessageHandler(previous_);
    service_.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
  }

  // `startGraceMs`: how long after the shell took its name an answer that does not fit counts as
  // "not yet"; none unless a test is about it.
  std::unique_ptr<Cinnamon::Host> makeHost(int startGraceMs = 0) {
    auto host = std::make_unique<Cinnamon::Host>(client_, nullptr, nullptr, startGraceMs);
    QObject::connect(host.get(), &DockHost::changed, [this] { ++changes_; });
    return host;
  }
  // Runs the event loop until `done` or the time is out.
  static bool until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeout.count()) QTest::qWait(10);
    return done();
  }

  QTemporaryDir config_, data_;
  PrivateBus bus_;
  QDBusConnection client_{QStringLiteral("none")};
  std::unique_ptr<FakeService> service_;
  int changes_ = 0;

 private:
  std::unique_ptr<QCoreApplication> app_;
  int argc_ = 1;
  char arg0_[20] = "cinnamon_bus_tests";
  char* argv_[2] = {arg0_, nullptr};
  QtMessageHandler previous_ = nullptr;
};

}  // namespace

TEST_F(CinnamonBus, TheAnswerBecomesTheItemsKeyedByDesktopFile) {
  QDir().mkpath(data_.path() + "/applications");
  QFile mail(data_.path() + "/applications/mail.desktop");
  ASSERT_TRUE(mail.open(QIODevice::WriteOnly));
  mail.write("[Desktop Entry]\nType=Application\nName=Mail\nExec=true\n");
  mail.close();
  EXPECT_TRUE(Cinnamon::Host::present(client_));
  auto host = makeHost();
  ASSERT_TRUE(until([&] { return host->source().items().has_value(); }, 5s));
  const std::vector<DockItem> items = *host->source().items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].key, QDir::cleanPath(mail.fileName()));
  EXPECT_EQ(items[1].key, "title:web.desktop");
  EXPECT_TRUE(host->access()->trusted());
  EXPECT_TRUE(host->unreadableReason().isEmpty());
  EXPECT_TRUE(cinnamonLog().isEmpty()) << cinnamonLog().join('\n').toStdString();
}

TEST_F(CinnamonBus, AnAnswerThatDoesNotFitIsNoDockSaidOnceUntilOneFits) {
  for (Mode mode : {Mode::WrongShape, Mode::Huge, Mode::NotJson, Mode::Refused, Mode::NoEval}) {
    SCOPED_TRACE(int(mode));
    cinnamonLog().clear();
    service_->cinnamon.mode = mode;
    auto host = makeHost();
    ASSERT_TRUE(until([&] { return !host->access()->trusted(); }, 5s));
    EXPECT_FALSE(host->source().items());
    EXPECT_FALSE(host->unreadableReason().isEmpty());
    // Asked again (the welcome window's button): read again, and not logged again.
    const int calls = service_->cinnamon.calls;
    EXPECT_TRUE(host->access()->turnOn());
    ASSERT_TRUE(until([&] { return service_->cinnamon.calls > calls; }, 5s));
    QTest::qWait(200);
    EXPECT_EQ(cinnamonLog().size(), 1) << cinnamonLog().join('\n').toStdString();
    EXPECT_FALSE(host->source().items());
    // A Cinnamon that answers as it should again is read again.
    service_->cinnamon.mode = Mode::Good;
    host->access()->turnOn();
    ASSERT_TRUE(until([&] { return host->source().items().has_value(); }, 5s));
    EXPECT_TRUE(host->access()->trusted());
    EXPECT_TRUE(host->unreadableReason().isEmpty());
  }
}

TEST_F(CinnamonBus, AShellJustStartedIsNotYetUnsupported) {
  // As Cinnamon does between taking its name and exporting its object.
  service_->cinnamon.mode = Mode::NoEval;
  auto host = makeHost(800);
  ASSERT_TRUE(until([&] { return service_->cinnamon.calls > 0; }, 5s));
  QTest::qWait(300);
  EXPECT_TRUE(host->access()->trusted());
  EXPECT_TRUE(host->unreadableReason().isEmpty());
  // Past the grace, the same answer is this Cinnamon's own: read again by itself, and said.
  EXPECT_TRUE(until([&] { return !host->access()->trusted(); }, 5s));
  EXPECT_FALSE(host->unreadableReason().isEmpty());
}

TEST_F(CinnamonBus, ASlowAnswerRunsOverItsBudgetWhileTheEventLoopGoesOn) {
  service_->cinnamon.mode = Mode::Slow;
  qint64 longestStall = 0;
  QElapsedTimer sinceTick;
  sinceTick.start();
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout,
                   [&] { longestStall = std::max(longestStall, sinceTick.restart()); });
  ticker.start(10);
  QElapsedTimer clock;
  clock.start();
  auto host = makeHost();
  host->source().items();
  // Past the first read's budget (a second) and well before the answer (three).
  ASSERT_TRUE(until([&] { return clock.elapsed() > 1500; }, 3s));
  EXPECT_FALSE(host->source().items());
  // Slow is not unsupported: the welcome window asks nothing of the user.
  EXPECT_TRUE(host->access()->trusted());
  EXPECT_LT(longestStall, 500) << "the event loop stood still for " << longestStall << " ms";
  EXPECT_EQ(changes_, 0);
}

TEST_F(CinnamonBus, NoCinnamonOnTheBusIsNoDockUntilItComes) {
  service_->setOwner(false);
  EXPECT_FALSE(Cinnamon::Host::present(client_));
  auto host = makeHost();
  QTest::qWait(300);
  EXPECT_FALSE(host->source().items());
  // Not there is not unsupported: it may yet come.
  EXPECT_TRUE(host->access()->trusted());
  service_->setOwner(true);
  // The name's new owner is heard: no poll finds it.
  EXPECT_TRUE(until([&] { return changes_ > 0; }, 5s));
  EXPECT_TRUE(host->source().items().has_value());
}
