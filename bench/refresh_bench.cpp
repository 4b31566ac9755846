// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// An unchanged refresh tick against a running kestrelle-dock with 20 items, next to the same
// number of bare socket round trips. The Dock and the controller both run on the offscreen
// platform, so no display is needed.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProcess>
#include <QThread>
#include <clocale>
#include <csignal>
#include <ctime>
#include <memory>

#include "app/app_controller.h"
#include "dock/dock_reader.h"
#include "overlay/ui/line_window.h"
#include "overlay/ui/zone_panel.h"
#include "platform/socket_ax_client.h"
#include "platform/trust.h"
#include "settings/line_settings.h"
#include "settings/paths.h"
#include "settings/prefs_store.h"
#include "temp_env.h"
#include "test_dock_host.h"

using namespace kestrelle;

namespace {

// The controller holds on to the host and the host to the client, so the members stand in the
// order they are built and are released in reverse.
struct Fixture {
  std::unique_ptr<TempEnv> env;
  std::unique_ptr<QProcess> dock;
  std::unique_ptr<SocketAxClient> client;
  std::unique_ptr<TestDockHost> host;
  std::unique_ptr<AppController> controller;
  // Stored by BM_UnchangedRefreshTick and read by the two benchmarks that make bare round trips; 0
  // until the first has run.
  int requestsPerTick = 0;
};
Fixture* fixture = nullptr;

QVariantMap appTile(int i) {
  const QString name = QStringLiteral("Bench App %1").arg(i);
  return {{"tile-type", "file-tile"},
          {"tile-data",
           QVariantMap{
               {"file-label", name},
               {"file-data", QVariantMap{{"_CFURLString", "file:///Applications/Bench%20App%20" +
                                                              QString::number(i) + ".app/"}}}}}};
}

// Returns true only if the first refresh shows exactly the two lines stored below. On false the
// fixture may be half working, and the caller still has to run tearDown().
bool setUp() {
  fixture->env = std::make_unique<TempEnv>();
  // Finder, 17 apps, the separator and the Trash: 20 items.
  QVariantList apps;
  // The apps are numbered 0 to 16, which covers apps 3 and 9 with their lines and app 5, whose
  // zone BM_AddLineFromZone clicks.
  for (int i = 0; i < 17; ++i) apps.append(appTile(i));
  fixture->env->writeDomainFile(
      kDockDomain, QVariantMap{{"persistent-apps", apps}, {"tilesize", qlonglong(48)}});
  Trust::setTrusted(kBundleIdentifier, true);

  fixture->dock = std::make_unique<QProcess>();
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert("QT_QPA_PLATFORM", "offscreen");
  fixture->dock->setProcessEnvironment(e);
  fixture->dock->start(KESTRELLE_DOCK_BIN, {});
  fixture->client = std::make_unique<SocketAxClient>();
  // Until the Dock answers with all 20 items, this asks again every 100 ms, up to 100 times.
  // Running out of tries is not reported here; the line count at the end decides.
  for (int i = 0; i < 100; ++i) {
    const auto items = DockReader::items(*fixture->client);
    if (items && items->size() == 20) break;
    QThread::msleep(100);
  }
  // Stored before the controller exists, so its first refresh already finds both lines.
  Preferences::standard().setObject(
      kDefaultsKey, QStringList{"/Applications/Bench App 3.app", "/Applications/Bench App 9.app"});
  fixture->host =
      std::make_unique<TestDockHost>(*fixture->client, [] { return Trust::isProcessTrusted(); });
  fixture->controller = std::make_unique<AppController>(*fixture->host);
  fixture->controller->refresh();
  return fixture->controller->lineWindows().size() == 2;
}

// Also runs after a failed setUp(), when later members may still be null. The Dock is stopped
// before `env`, in which it was started, goes away.
void tearDown() {
  fixture->controller.reset();
  fixture->host.reset();
  fixture->client.reset();
  if (fixture->dock) {
    fixture->dock->terminate();
    fixture->dock->waitForFinished(3000);
  }
  fixture->env.reset();
}

// setUp() has already refreshed once, so even the first tick finds nothing new. The counters are
// differences over the whole run divided by its iterations.
void BM_UnchangedRefreshTick(benchmark::State& state) {
  AppController& c = *fixture->controller;
  SocketAxClient& client = *fixture->client;
  const quint64 requests0 = client.requestCount();
  const quint64 ops0 = c.windowOperations();
  for (auto _ : state) c.refresh();
  const double ticks = double(state.iterations());
  const double requests = double(client.requestCount() - requests0) / ticks;
  // Rounds to the nearest whole number: 22.96 becomes 23. The library may call this function
  // several times with growing iteration counts, and the last call's figure stays.
  fixture->requestsPerTick = int(requests + 0.5);
  state.counters["ax_requests_per_tick"] = requests;
  state.counters["window_ops_per_tick"] = double(c.windowOperations() - ops0) / ticks;
  state.counters["dock_items"] = double(c.items().size());
}
BENCHMARK(BM_UnchangedRefreshTick)->Unit(benchmark::kMicrosecond);

void BM_BareRoundTrips(benchmark::State& state) {
  SocketAxClient& client = *fixture->client;
  // The fallback serves runs where a filter leaves out the tick benchmark. Otherwise the measured
  // count is there, because benchmarks run in the order they are registered.
  const int n = fixture->requestsPerTick > 0 ? fixture->requestsPerTick : 23;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(client.ping());
  }
  state.counters["round_trips_per_iteration"] = n;
}
BENCHMARK(BM_BareRoundTrips)->Unit(benchmark::kMicrosecond);

// CPU time of the calling thread only, so time spent blocked on the Dock's reply is not counted. 2
// s and 500000000 ns give 2.5e9.
double threadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// The two above, alternating within each iteration: on a shared machine whose load changes during
// the run, both halves see the same load, so their ratio holds still where the separate figures
// drift apart.
void BM_TickOverBareRoundTrips(benchmark::State& state) {
  AppController& c = *fixture->controller;
  SocketAxClient& client = *fixture->client;
  const int n = fixture->requestsPerTick > 0 ? fixture->requestsPerTick : 23;
  const quint64 ops0 = c.windowOperations();
  double tick = 0;
  double bare = 0;
  for (auto _ : state) {
    const double t0 = threadCpuNs();
    c.refresh();
    // One reading ends the tick and starts the bare half, so no work falls between them.
    const double t1 = threadCpuNs();
    for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(client.ping());
    bare += threadCpuNs() - t1;
    tick += t1 - t0;
  }
  const double iterations = double(state.iterations());
  // Nanoseconds summed over the run become microseconds per iteration: 6000000 ns over 1000
  // iterations is 6. The ratio below needs no such division, as the iterations cancel out.
  state.counters["tick_cpu_us"] = tick / iterations / 1000;
  state.counters["bare_cpu_us"] = bare / iterations / 1000;
  state.counters["tick_over_bare"] = bare > 0 ? tick / bare : 0;
  state.counters["window_ops_per_tick"] = double(c.windowOperations() - ops0) / iterations;
}
BENCHMARK(BM_TickOverBareRoundTrips)->Unit(benchmark::kMicrosecond);

// A full refresh with a full render, as after a screen change: what every edit ends with.
void BM_FullRefresh(benchmark::State& state) {
  AppController& c = *fixture->controller;
  for (auto _ : state) c.screensChanged();
}
BENCHMARK(BM_FullRefresh)->Unit(benchmark::kMicrosecond);

// Alt held, a click on the empty zone after an app: from the mouse-up to its line window shown.
void BM_AddLineFromZone(benchmark::State& state) {
  // A second controller on the shared host, told that Alt is held, so the edit zones appear
  // without a real key press.
  AppController c(*fixture->host, {.modifiers = [] { return Qt::AltModifier; }});
  const QStringList lines = Preferences::standard().stringArrayForKey(kDefaultsKey).value();
  c.refresh();
  const QString key = QStringLiteral("/Applications/Bench App 5.app");
  ZoneView* zone = nullptr;
  // The zone is looked up once and its pointer used in every iteration, so it has to survive the
  // refresh that ends each one.
  for (ZonePanel* p : c.zonePanels()) {
    if (p->zone()->gap && p->zone()->gap->leftKey == key) zone = p->zone();
  }
  if (!zone) {
    state.SkipWithError("no edit zone after the app");
    return;
  }
  const QPointF at = zone->mapToGlobal(QRectF(zone->rect()).center());
  for (auto _ : state) {
    // Only zoneMouseUp() is timed; the press, the check and the clean-up run with the clock
    // stopped.
    state.PauseTiming();
    c.zoneMouseDown(zone, at);
    state.ResumeTiming();
    c.zoneMouseUp(zone, at);
    state.PauseTiming();
    // No event loop runs after the mouse-up, so the window must already be visible when that call
    // returns.
    const auto it = c.lineWindows().find(key);
    if (it == c.lineWindows().end() || !it->second->isVisible()) {
      state.SkipWithError("the new line was not shown");
      break;
    }
    // Takes the new line away again, so that the next click finds the gap after app 5 empty.
    Preferences::standard().setObject(kDefaultsKey, lines);
    c.refresh();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AddLineFromZone)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Qt chooses its platform while QApplication is constructed, so both variables must be settled
  // before that.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qunsetenv("QT_QPA_PLATFORMTHEME");
  QApplication app(argc, argv);
  // On Unix the QApplication constructor adopts the user's locale, so this has to follow it to
  // keep a point as the decimal sign.
  std::setlocale(LC_NUMERIC, "C");
  benchmark::Initialize(&argc, argv);
  Fixture f;
  fixture = &f;
  if (!setUp()) {
    tearDown();
    fprintf(stderr, "could not start the simulated Dock with 20 items\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The controller's windows are widgets and must be destroyed while `app` still exists.
  tearDown();
  return 0;
}
