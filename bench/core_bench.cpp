// Sorting and spacer reconciliation on a Dock of 100 kept apps.

#include <benchmark/benchmark.h>

#include <QStringList>
#include <QUrl>

#include "dock/app_categories.h"
#include "dock/category_sort.h"
#include "dock/dock_prefs.h"
#include "dock/dock_spacers.h"
#include "dock/item_key.h"
#include "settings/paths.h"
#include "settings/plist.h"
#include "temp_env.h"

using namespace kestrelle;

namespace {

constexpr int kApps = 100;

QString bundlePath(int i) {
  return QStringLiteral("/Applications/App %1.app").arg(i, 3, 10, QChar('0'));
}

// A Dock of 100 apps in a simulated root: a third known by their tile's bundle identifier, a
// third whose identifier is only in their bundle, a third placed by the category they declare.
QVariantList hundredApps() {
  const QStringList known = AppCategories::byBundle().keys();
  const QStringList tags = AppCategories::byTag().keys();
  QVariantList apps;
  for (int i = 0; i < kApps; ++i) {
    const QString path = bundlePath(i);
    QVariantMap info{{"CFBundleName", QStringLiteral("App %1").arg(i)}};
    QVariantMap data{
        {"file-data",
         QVariantMap{
             {"_CFURLString", QString::fromLatin1(QUrl::fromLocalFile(path + '/').toEncoded())},
             {"_CFURLStringType", qlonglong(15)}}},
        {"file-type", qlonglong(41)},
        {"book", QByteArray(256, char(i))},
    };
    switch (i % 3) {
      case 0:
        data.insert("bundle-identifier", known.at(i % known.size()));
        data.insert("file-label", QStringLiteral("App %1").arg(i));
        info.insert("CFBundleIdentifier", known.at(i % known.size()));
        break;
      case 1:
        info.insert("CFBundleIdentifier", known.at((i * 7) % known.size()));
        break;
      default:
        data.insert("bundle-identifier", QStringLiteral("org.example.app%1").arg(i));
        data.insert("file-label", QStringLiteral("App %1").arg(i));
        info.insert("CFBundleIdentifier", QStringLiteral("org.example.app%1").arg(i));
        info.insert("LSApplicationCategoryType", tags.at(i % tags.size()));
        break;
    }
    plist::writeFileAtomically(Paths::simPath(path) + "/Contents/Info.plist", info);
    apps << QVariantMap{
        {"GUID", qlonglong(1000 + i)}, {"tile-data", data}, {"tile-type", "file-tile"}};
    if (i % 10 == 9) apps << DockPrefs::newSpacerTile();
  }
  return apps;
}

QSet<QString> everyNth(int step, int offset) {
  QSet<QString> keys;
  for (int i = offset; i < kApps; i += step) keys.insert(bundlePath(i));
  return keys;
}

void BM_PlanSort(benchmark::State& state) {
  TempEnv env;
  const QVariantList apps = hundredApps();
  QStringList lines;
  for (const QString& k : everyNth(5, 0)) lines << k;
  lines << "/Users/me/Downloads" << QString::fromLatin1(kFinderKey);
  const QVariantMap styles{{bundlePath(0), QVariantMap{{"thickness", 6.0}}}};
  const QSet<QString> managed = everyNth(10, 9);
  for (auto _ : state) {
    auto plan = CategorySort::planSort(apps, lines, styles, managed);
    benchmark::DoNotOptimize(plan);
  }
}
BENCHMARK(BM_PlanSort)->Unit(benchmark::kMillisecond);

void BM_ReconcilePure(benchmark::State& state) {
  TempEnv env;
  const QVariantList apps = hundredApps();
  // Half the managed spacers stay, half go, and as many new ones come in.
  const QSet<QString> managed = everyNth(10, 9) + everyNth(10, 4);
  const QSet<QString> wanted = everyNth(10, 9) + everyNth(10, 2);
  for (auto _ : state) {
    auto result = DockSpacers::reconcileApps(apps, wanted, managed);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_ReconcilePure)->Unit(benchmark::kMillisecond);

// Read, back up, reconcile, write the managed set and the list, through the domain files; the
// wanted set alternates so that every round rewrites the Dock's list.
void BM_ReconcileThroughDomain(benchmark::State& state) {
  TempEnv env;
  env.writeDomainFile(kDockDomain, QVariantMap{{"persistent-apps", hundredApps()}});
  const QSet<QString> wanted[2] = {everyNth(10, 2), everyNth(10, 5)};
  int round = 0;
  for (auto _ : state) {
    // Not const: Benchmark 1.9 deprecates its const overload, which lets the compiler drop the
    // work that made the value.
    bool changed = DockSpacers::reconcile(wanted[round++ % 2], /*restart=*/false) ==
                   DockSpacers::Reconciled::Rewritten;
    benchmark::DoNotOptimize(changed);
  }
}
BENCHMARK(BM_ReconcileThroughDomain)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
