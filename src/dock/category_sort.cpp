#include "dock/category_sort.h"

#include <algorithm>
#include <vector>

#include "dock/app_categories.h"
#include "dock/dock_prefs.h"
#include "dock/dock_spacers.h"
#include "dock/item_key.h"
#include "settings/string_order.h"

namespace kestrelle::CategorySort {
namespace {

struct Entry {
  int position;  // of the category in the order
  QVariantMap tile;
  QString category;
};

// An array of strings as a set; anything else counts as empty.
QSet<QString> stringSet(const QVariant& value) {
  if (value.typeId() != QMetaType::QVariantList) return {};
  QSet<QString> out;
  for (const QVariant& item : value.toList()) {
    if (item.typeId() != QMetaType::QString) return {};
    out.insert(item.toString());
  }
  return out;
}

// Nested values must be plain property-list arrays, not QStringList.
QVariantList sortedArray(const QSet<QString>& keys) {
  const QStringList sorted = sortedKeys(keys);
  return QVariantList(sorted.cbegin(), sorted.cend());
}

}  // namespace

SortPlan planSort(const QVariantList& apps, const QStringList& storedLines,
                  const std::optional<QVariantMap>& styles, const QSet<QString>& managed) {
  return planSort(apps, storedLines, styles, managed, AppCategories::groupOf);
}

SortPlan planSort(const QVariantList& apps, const QStringList& storedLines,
                  const std::optional<QVariantMap>& styles, const QSet<QString>& managed,
                  const Categorizer& categoryOf) {
  SortPlan plan;
  const QSet<QString> lines(storedLines.cbegin(), storedLines.cend());
  plan.snapshot = QVariantMap{
      {appsField, apps},
      {linesField, sortedArray(lines)},
      {stylesField, styles.value_or(QVariantMap{})},
      {managedField, sortedArray(managed)},
  };

  std::vector<Entry> entries;
  entries.reserve(apps.size());
  const QStringList& order = AppCategories::order();
  for (const QVariant& value : apps) {
    const QVariantMap tile = value.toMap();
    if (DockPrefs::isSpacer(tile)) continue;
    QString category = categoryOf(tile);
    const qsizetype at = order.indexOf(category);
    entries.push_back({at < 0 ? unknownCategoryPosition : int(at), tile, std::move(category)});
  }
  // Stable, so that inside a group the apps keep the order they had.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.position < b.position; });

  QSet<QString> known{QString::fromLatin1(kFinderKey)};
  for (const Entry& e : entries) {
    plan.sortedApps.append(e.tile);
    if (const auto key = DockPrefs::keyOf(e.tile)) known.insert(*key);
  }

  for (const QString& line : lines) {
    if (!known.contains(line)) plan.lines.insert(line);
  }
  plan.lines.insert(QString::fromLatin1(kFinderKey));
  for (size_t i = 1; i < entries.size(); ++i) {
    if (entries[i - 1].category == entries[i].category) continue;
    if (const auto key = DockPrefs::keyOf(entries[i - 1].tile)) plan.lines.insert(*key);
  }
  return plan;
}

std::optional<UndoPlan> planUndo(const QVariant& snapshot) {
  if (snapshot.typeId() != QMetaType::QVariantMap) return std::nullopt;
  const QVariantMap map = snapshot.toMap();
  std::optional<QVariantList> apps = DockPrefs::appsFrom(map.value(appsField));
  if (!apps) return std::nullopt;

  UndoPlan plan;
  plan.apps = std::move(*apps);
  plan.lines = stringSet(map.value(linesField));
  const QVariant styles = map.value(stylesField);
  if (styles.typeId() == QMetaType::QVariantMap) plan.styles = styles.toMap();
  plan.managed = stringSet(map.value(managedField));
  return plan;
}

}  // namespace kestrelle::CategorySort
