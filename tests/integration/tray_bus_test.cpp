// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// What the status item hears of the D-Bus tray, against a stand-in watcher on a private session
// bus: a watcher without a host offers nothing until its host registers, however late; a watcher
// that leaves is noticed; GNOME Shell's own watcher is told apart; and a watcher that flaps fifty
// times a second is read once, when it stops, so the item moves at most once.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QObject>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>

#include "platform/windowing/tray_watch.h"
#include "private_bus.h"

using namespace kestrelle;
using windowing::TrayWatch;

namespace {

QString gAddress;
// The stand-in answers from a thread of its own, as another process would while a launch waits
// for its answers.
QThread* gTrayThread = nullptr;

constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";

// The watcher's side a tray shows on the bus: whether a host registered, and its signal.
class FakeWatcher : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
 public:
  std::atomic<bool> host = false;
  bool hostRegistered() const { return host; }
 signals:
  void StatusNotifierHostRegistered();
};

// A tray's connection of its own, which takes the watcher's name (and the shell's, to stand for
// GNOME Shell's AppIndicator).
struct Tray {
  explicit Tray(const QString& name) : bus(QDBusConnection::connectToBus(gAddress, name)) {
    watcher.moveToThread(gTrayThread);
    bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                       QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSignals);
  }
  ~Tray() { QDBusConnection::disconnectFromBus(bus.name()); }
  bool take(const char* name) { return bus.registerService(QString::fromLatin1(name)); }
  bool drop(const char* name) { return bus.unregisterService(QString::fromLatin1(name)); }
  void hostComes() {
    watcher.host = true;
    emit watcher.StatusNotifierHostRegistered();
  }
  QDBusConnection bus;
  FakeWatcher watcher;
};

bool waitFor(const std::function<bool()>& condition, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > ms) return false;
    QTest::qWait(10);
  }
  return true;
}

TEST(TrayBus, AWatcherCountsOnceItsHostRegisteredAndUntilItLeaves) {
  ASSERT_FALSE(gAddress.isEmpty());
  TrayWatch watch;
  QSignalSpy changed(&watch, &TrayWatch::changed);
  EXPECT_FALSE(watch.offer().notifierHost);

  Tray tray(QStringLiteral("tray-late-host"));
  ASSERT_TRUE(tray.take(kWatcher));
  QTest::qWait(4 * TrayWatch::kSettleMs);
  EXPECT_FALSE(watch.offer().notifierHost) << "a watcher without a host shows no item";
  EXPECT_EQ(changed.count(), 0);

  // Long after the name: no retries would still be running by now.
  QTest::qWait(2500);
  tray.hostComes();
  ASSERT_TRUE(waitFor([&] { return watch.offer().notifierHost; }, 1000))
      << "the host that registered late was not heard";
  EXPECT_FALSE(watch.offer().notifierInShell);

  ASSERT_TRUE(tray.drop(kWatcher));
  EXPECT_TRUE(waitFor([&] { return !watch.offer().notifierHost; }, 1000))
      << "the watcher's leaving was not heard";
}

TEST(TrayBus, GnomeShellsOwnWatcherIsToldApart) {
  Tray shell(QStringLiteral("tray-shell"));
  ASSERT_TRUE(shell.take("org.gnome.Shell"));
  shell.watcher.host = true;
  ASSERT_TRUE(shell.take(kWatcher));
  // Read as a launch finds it, and as a change.
  TrayWatch atLaunch;
  EXPECT_TRUE(atLaunch.offer().notifierHost);
  EXPECT_TRUE(atLaunch.offer().notifierInShell);

  Tray other(QStringLiteral("tray-other"));
  other.watcher.host = true;
  ASSERT_TRUE(shell.drop(kWatcher));
  ASSERT_TRUE(other.take(kWatcher));
  EXPECT_TRUE(waitFor([&] { return !atLaunch.offer().notifierInShell; }, 1000));
  EXPECT_TRUE(atLaunch.offer().notifierHost);
  ASSERT_TRUE(other.drop(kWatcher));
  ASSERT_TRUE(shell.drop("org.gnome.Shell"));
  EXPECT_TRUE(waitFor([&] { return !atLaunch.offer().notifierHost; }, 1000));
}

TEST(TrayBus, AFlappingWatcherIsReadOnceItStops) {
  Tray tray(QStringLiteral("tray-flapping"));
  tray.watcher.host = true;
  TrayWatch watch;
  QSignalSpy changed(&watch, &TrayWatch::changed);
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 2000) {
    tray.take(kWatcher);
    QTest::qWait(10);
    tray.drop(kWatcher);
    QTest::qWait(10);
  }
  EXPECT_EQ(changed.count(), 0) << "the item would have moved while the watcher flapped";
  // It stops with the watcher there: one change, to the tray.
  ASSERT_TRUE(tray.take(kWatcher));
  EXPECT_TRUE(waitFor([&] { return watch.offer().notifierHost; }, 1000));
  QTest::qWait(2 * TrayWatch::kSettleMs);
  EXPECT_EQ(changed.count(), 1);
}

}  // namespace

int main(int argc, char** argv) {
  // The watch speaks to the session bus: the test's own, before anything connects to one.
  PrivateBus bus;
  gAddress = bus.address();
  qputenv("DBUS_SESSION_BUS_ADDRESS", gAddress.toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QThread trays;
  trays.start();
  gTrayThread = &trays;
  ::testing::InitGoogleTest(&argc, argv);
  const int failed = RUN_ALL_TESTS();
  trays.quit();
  trays.wait();
  return failed;
}

#include "tray_bus_test.moc"
