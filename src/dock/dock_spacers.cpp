// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "dock/dock_spacers.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "dock/dock_prefs.h"
#include "dock/item_key.h"
#include "settings/line_settings.h"
#include "settings/prefs_store.h"
#include "settings/string_order.h"

namespace kestrelle::DockSpacers {
namespace {

// The list with the key of every tile worked out once; insertions and removals keep both in step.
struct KeyedList {
  QVariantList apps;
  std::vector<std::optional<QString>> keys;

  explicit KeyedList(const QVariantList& list) : apps(list) {
    keys.reserve(size_t(list.size()) + 8);
    for (const QVariant& tile : list) keys.push_back(DockPrefs::keyOf(tile));
  }

  // Index right after the key's item: 0 for the Finder, which is never in the list; absent when
  // no tile carries the key (the item has left the Dock or was never a kept app).
  std::optional<qsizetype> positionAfter(const QString& key) const {
    if (key == QLatin1String(kFinderKey)) return 0;
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == key) return qsizetype(i) + 1;
    }
    return std::nullopt;
  }

  bool spacerAt(qsizetype index) const {
    return index < apps.size() && DockPrefs::isSpacer(apps.at(index));
  }
  void removeAt(qsizetype index) {
    apps.removeAt(index);
    keys.erase(keys.begin() + index);
  }
  void insertSpacer(qsizetype index) {
    apps.insert(index, DockPrefs::newSpacerTile());
    keys.insert(keys.begin() + index, std::nullopt);
  }
};

}  // namespace

bool needsSpace(double thickness, double iconSize) {
  return (iconSize * gapRatio - thickness) / 2.0 < minRoom;
}

QSet<QString> managed() {
  const auto stored = Preferences::standard().stringArrayForKey(QString::fromLatin1(managedKey));
  if (!stored) return {};
  return QSet<QString>(stored->cbegin(), stored->cend());
}

bool setManaged(const QSet<QString>& keys) {
  return Preferences::standard().setObject(QString::fromLatin1(managedKey), sortedKeys(keys));
}

ReconcileResult reconcileApps(const QVariantList& apps, const QSet<QString>& wanted,
                              const QSet<QString>& managed) {
  KeyedList list(apps);
  QSet<QString> owned = managed;
  bool changed = false;

  // Sorted only so that a run is reproducible; the outcome does not depend on the order.
  for (const QString& key : sortedKeys(managed)) {
    if (wanted.contains(key)) continue;
    const auto at = list.positionAfter(key);
    if (at && list.spacerAt(*at)) {
      list.removeAt(*at);
      changed = true;
    }
    owned.remove(key);
  }

  for (const QString& key : sortedKeys(wanted)) {
    const auto at = list.positionAfter(key);
    if (!at) continue;
    if (!list.spacerAt(*at)) {
      list.insertSpacer(*at);
      changed = true;
    }
    owned.insert(key);
  }
  return {std::move(list.apps), std::move(owned), changed};
}

Reconciled reconcile(const QSet<QString>& wanted, bool restart) {
  const std::optional<QVariantList> apps = DockPrefs::readApps();
  if (!apps) return Reconciled::Failed;
  const QSet<QString> current = managed();
  if (wanted.isEmpty() && current.isEmpty()) return Reconciled::Unchanged;

  DockPrefs::backUpOnce(*apps);
  const ReconcileResult result = reconcileApps(*apps, wanted, current);
  // Recorded before the list is written: a spacer written without its record would never be
  // taken out again.
  if (!setManaged(result.managed)) return Reconciled::Failed;
  if (!result.changed) return Reconciled::Unchanged;
  if (!DockPrefs::writeApps(result.apps)) {
    // The Dock still has the spacers it had; so must the record of which of them are ours.
    setManaged(current);
    return Reconciled::Failed;
  }
  if (restart) DockPrefs::restartDock();
  return Reconciled::Rewritten;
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
  // Runs on every refresh tick: read the styles and the global thickness once, not per line.
  const auto& styles = LineStyles::byKey();
  const double global = LineSettings::thickness();
  return linesNeedingSpace(lines, iconSize, [&](const QString& key) {
    return LineStyles::thicknessFor(styles.value(key, nullptr), global);
  });
}

}  // namespace kestrelle::DockSpacers
