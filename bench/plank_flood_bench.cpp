// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// What a flood of Plank's Changed signal costs this process: a private dbus-daemon, a stand-in
// that owns Plank's name, and a flooder process sending Changed on Plank's path and interface
// about 9,400 times a second, either from a connection of its own or as the owner itself. Each
// iteration runs the event loop for one second with a Plank::Watcher listening and reports the
// process's CPU time (every thread, Qt's D-Bus thread included) as a share of one core, and how
// many changed() the watcher gave.
//
// Run: plank_flood_bench (starts and ends its own daemon and flooder by pid).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/plank/plank_reply.h"
#include "platform/plank/plank_watcher.h"

using namespace kestrelle;

namespace {

constexpr int kRatePerSecond = 9400;

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Sends Changed at the rate until killed; owns Plank's name first when `own`.
int flood(const QString& address, bool own) {
  QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("flood"));
  if (!bus.isConnected()) return 1;
  if (own && !bus.registerService(QString::fromLatin1(Plank::kService))) return 1;
  const auto gap = std::chrono::nanoseconds(1'000'000'000 / kRatePerSecond);
  auto next = std::chrono::steady_clock::now();
  for (;;) {
    bus.send(QDBusMessage::createSignal(QString::fromLatin1(Plank::kDockPath),
                                        QString::fromLatin1(Plank::kInterface),
                                        QStringLiteral("Changed")));
    next += gap;
    std::this_thread::sleep_until(next);
  }
}

class Rig {
 public:
  Rig(bool fromOwner) {
    daemon_.start("dbus-daemon", {"--session", "--print-address", "--nofork"});
    daemon_.waitForStarted(5000);
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    bus_ = QDBusConnection::connectToBus(address_, QStringLiteral("watcher"));
    if (!fromOwner) {
      // Plank itself, quiet.
      owner_ = QDBusConnection::connectToBus(address_, QStringLiteral("owner"));
      owner_.registerService(QString::fromLatin1(Plank::kService));
    }
    flooder_.setStandardOutputFile(QProcess::nullDevice());
    flooder_.setStandardErrorFile(QProcess::nullDevice());
    flooder_.start(QCoreApplication::applicationFilePath(),
                   {"--flood", address_, fromOwner ? "--own" : "--other"});
    flooder_.waitForStarted(5000);
    watcher_ = std::make_unique<Plank::Watcher>(bus_, nullptr);
    QObject::connect(watcher_.get(), &Plank::Watcher::changed, [this] { ++changed; });
    run(500);  // the flood under way
  }
  ~Rig() {
    watcher_.reset();
    flooder_.kill();  // by its pid
    flooder_.waitForFinished(2000);
    QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
    QDBusConnection::disconnectFromBus(QStringLiteral("owner"));
    daemon_.terminate();
    if (!daemon_.waitForFinished(3000)) daemon_.kill();
  }
  static void run(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }
  bool ok() const { return bus_.isConnected() && flooder_.state() == QProcess::Running; }
  int changed = 0;

 private:
  QProcess daemon_;
  QProcess flooder_;
  QString address_;
  QDBusConnection bus_{QString()};
  QDBusConnection owner_{QString()};
  std::unique_ptr<Plank::Watcher> watcher_;
};

void floodCost(benchmark::State& state) {
  Rig rig(/*fromOwner=*/state.range(0) != 0);
  if (!rig.ok()) {
    state.SkipWithError("no dbus-daemon or flooder");
    return;
  }
  double core = 0;
  int changed = 0;
  for (auto _ : state) {
    rig.changed = 0;
    const double cpu = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    Rig::run(1000);
    core += (cpuSeconds() - cpu) / (double(wall.nsecsElapsed()) / 1e9);
    changed += rig.changed;
  }
  state.counters["core_percent"] = 100.0 * core / double(state.iterations());
  state.counters["changed_per_s"] = double(changed) / double(state.iterations());
}
BENCHMARK(floodCost)
    ->ArgName("from_owner")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc >= 4 && QLatin1String(argv[1]) == QLatin1String("--flood"))
    return flood(QString::fromLocal8Bit(argv[2]), QLatin1String(argv[3]) == QLatin1String("--own"));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
