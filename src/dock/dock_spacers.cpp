#include "dock/dock_spacers.h"

#include <algorithm>
#include <optional>

#include "dock/dock_prefs.h"
#include "dock/item_key.h"
#include "settings/line_settings.h"
#include "settings/prefs_store.h"

namespace kestrelle::DockSpacers {
namespace {

// Index right after the key's item: 0 for the Finder, which is never in the list; absent when
// no tile carries the key (the item has left the Dock or was never a kept app).
std::optional<qsizetype> positionAfter(const QVariantList& apps, const QString& key) {
  if (key == QLatin1String(kFinderKey)) return 0;
  for (qsizetype i = 0; i < apps.size(); ++i) {
    if (DockPrefs::keyOf(apps.at(i)) == key) return i + 1;
  }
  return std::nullopt;
}

bool spacerAt(const QVariantList& apps, qsizetype index) {
  return index < apps.size() && DockPrefs::isSpacer(apps.at(index));
}

}  // namespace

bool needsSpace(double thickness, double iconSize) {
  return (iconSize * gapRatio - thickness) / 2.0 < minRoom;
}

QStringList sortedKeys(const QSet<QString>& keys) {
  QStringList list(keys.cbegin(), keys.cend());
  std::sort(list.begin(), list.end(), scalarLess);
  return list;
}

QSet<QString> managed() {
  const auto stored = Preferences::standard().stringArrayForKey(QString::fromLatin1(managedKey));
  if (!stored) return {};
  return QSet<QString>(stored->cbegin(), stored->cend());
}

void setManaged(const QSet<QString>& keys) {
  Preferences::standard().setObject(QString::fromLatin1(managedKey), sortedKeys(keys));
}

ReconcileResult reconcileApps(const QVariantList& apps, const QSet<QString>& wanted,
                              const QSet<QString>& managed) {
  ReconcileResult result{apps, managed, false};

  // Sorted only so that a run is reproducible; the outcome does not depend on the order.
  for (const QString& key : sortedKeys(managed)) {
    if (wanted.contains(key)) continue;
    const auto at = positionAfter(result.apps, key);
    if (at && spacerAt(result.apps, *at)) {
      result.apps.removeAt(*at);
      result.changed = true;
    }
    result.managed.remove(key);
  }

  for (const QString& key : sortedKeys(wanted)) {
    const auto at = positionAfter(result.apps, key);
    if (!at) continue;
    if (!spacerAt(result.apps, *at)) {
      result.apps.insert(*at, DockPrefs::newSpacerTile());
      result.changed = true;
    }
    result.managed.insert(key);
  }
  return result;
}

bool reconcile(const QSet<QString>& wanted, bool restart) {
  const std::optional<QVariantList> apps = DockPrefs::readApps();
  if (!apps) return false;
  const QSet<QString> current = managed();
  if (wanted.isEmpty() && current.isEmpty()) return false;

  DockPrefs::backUpOnce(*apps);
  const ReconcileResult result = reconcileApps(*apps, wanted, current);
  setManaged(result.managed);
  if (!result.changed) return false;
  DockPrefs::writeApps(result.apps);
  if (restart) DockPrefs::restartDock();
  return true;
}

QSet<QString> linesNeedingSpace(const QStringList& lines, double iconSize,
                                const std::function<double(const QString&)>& thicknessOf) {
  QSet<QString> out;
  for (const QString& key : lines) {
    if (needsSpace(thicknessOf(key), iconSize)) out.insert(key);
  }
  return out;
}

QSet<QString> linesNeedingSpace(const QStringList& lines, double iconSize) {
  return linesNeedingSpace(lines, iconSize,
                           [](const QString& key) { return LineStyles::thickness(key); });
}

}  // namespace kestrelle::DockSpacers
