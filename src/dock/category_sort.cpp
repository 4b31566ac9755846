#include "dock/category_sort.h"

#include <algorithm>
#include <cmath>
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

// An array of strings as a set; absent for anything else.
std::optional<QSet<QString>> stringSet(const QVariant& value) {
  if (value.typeId() != QMetaType::QVariantList) return std::nullopt;
  QSet<QString> out;
  for (const QVariant& item : value.toList()) {
    if (item.typeId() != QMetaType::QString) return std::nullopt;
    out.insert(item.toString());
  }
  return out;
}

// Value equality that also holds for a tile and its copy when a real in it is not a number.
bool sameValue(const QVariant& a, const QVariant& b) {
  if (a.typeId() != b.typeId()) return false;
  switch (a.typeId()) {
    case QMetaType::QVariantMap: {
      const QVariantMap x = a.toMap(), y = b.toMap();
      if (x.size() != y.size()) return false;
      for (auto i = x.cbegin(), j = y.cbegin(); i != x.cend(); ++i, ++j) {
        if (i.key() != j.key() || !sameValue(i.value(), j.value())) return false;
      }
      return true;
    }
    case QMetaType::QVariantList: {
      const QVariantList x = a.toList(), y = b.toList();
      if (x.size() != y.size()) return false;
      for (qsizetype i = 0; i < x.size(); ++i) {
        if (!sameValue(x[i], y[i])) return false;
      }
      return true;
    }
    case QMetaType::Double: {
      const double x = a.toDouble(), y = b.toDouble();
      return x == y || (std::isnan(x) && std::isnan(y));
    }
    default:
      return a == b;
  }
}

// Whether two tiles are the same Dock item: by item key, or whole when a tile has none.
bool sameItem(const QVariant& a, const std::optional<QString>& keyOfA, const QVariant& b) {
  const std::optional<QString> keyOfB = DockPrefs::keyOf(b);
  if (keyOfA || keyOfB) return keyOfA == keyOfB;
  return sameValue(a, b);
}

// Index of the item in the list, or -1.
qsizetype indexOfItem(const QVariantList& list, const QVariant& tile) {
  const std::optional<QString> key = DockPrefs::keyOf(tile);
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (!DockPrefs::isSpacer(list.at(i)) && sameItem(tile, key, list.at(i))) return i;
  }
  return -1;
}

// Past the spacers that stand at `index`: a spacer belongs to the item before it.
qsizetype pastSpacers(const QVariantList& list, qsizetype index) {
  while (index < list.size() && DockPrefs::isSpacer(list.at(index))) ++index;
  return index;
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
                  const Categorizer& categoryOf, bool lineAfterFinder) {
  SortPlan plan;
  const QSet<QString> lines(storedLines.cbegin(), storedLines.cend());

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

  QSet<QString> known;
  if (lineAfterFinder) known.insert(QString::fromLatin1(kFinderKey));
  for (const Entry& e : entries) {
    plan.sortedApps.append(e.tile);
    if (const auto key = DockPrefs::keyOf(e.tile)) known.insert(*key);
  }

  for (const QString& line : lines) {
    if (!known.contains(line)) plan.lines.insert(line);
  }
  if (lineAfterFinder) plan.lines.insert(QString::fromLatin1(kFinderKey));
  plan.groups = entries.empty() ? 0 : 1;
  for (size_t i = 1; i < entries.size(); ++i) {
    if (entries[i - 1].category == entries[i].category) continue;
    ++plan.groups;
    if (const auto key = DockPrefs::keyOf(entries[i - 1].tile)) plan.lines.insert(*key);
  }
  plan.snapshot = QVariantMap{
      {appsField, apps},
      {linesField, sortedArray(lines)},
      {stylesField, styles.value_or(QVariantMap{})},
      {managedField, sortedArray(managed)},
      {sortedLinesField, sortedArray(plan.lines)},
  };
  return plan;
}

std::optional<UndoPlan> planUndo(const QVariant& snapshot) {
  if (snapshot.typeId() != QMetaType::QVariantMap) return std::nullopt;
  const QVariantMap map = snapshot.toMap();
  std::optional<QVariantList> apps = DockPrefs::appsFrom(map.value(appsField));
  if (!apps) return std::nullopt;

  const QVariant styles = map.value(stylesField);
  // Made whole in one go: gcc 14 at -O1 takes the move into a default-made optional member for a
  // read of an uninitialised one (-Wmaybe-uninitialized).
  return UndoPlan{
      .apps = std::move(*apps),
      .lines = stringSet(map.value(linesField)).value_or(QSet<QString>{}),
      .styles = styles.typeId() == QMetaType::QVariantMap ? styles.toMap() : QVariantMap{},
      .managed = stringSet(map.value(managedField)).value_or(QSet<QString>{}),
      .sortedLines = stringSet(map.value(sortedLinesField)),
  };
}

UndoPlan mergeUndo(const UndoPlan& snapshot, const std::optional<QVariantList>& appsNow,
                   const QSet<QString>& linesNow, const QVariantMap& stylesNow) {
  UndoPlan merged = snapshot;
  merged.sortedLines.reset();

  if (appsNow) {
    const QVariantList& now = *appsNow;
    // The item each tile of the Dock follows now, spacers passed over; null for the first.
    const QVariant* before = nullptr;
    for (const QVariant& tile : now) {
      if (DockPrefs::isSpacer(tile)) continue;
      if (indexOfItem(snapshot.apps, tile) < 0) {
        qsizetype at = merged.apps.size();
        if (!before) {
          at = pastSpacers(merged.apps, 0);  // after the Finder, and its spacer
        } else if (const qsizetype n = indexOfItem(merged.apps, *before); n >= 0) {
          at = pastSpacers(merged.apps, n + 1);
        }
        merged.apps.insert(at, tile);
      }
      before = &tile;
    }
  }

  if (snapshot.sortedLines) {
    for (const QString& line : linesNow) {
      if (snapshot.sortedLines->contains(line)) continue;
      merged.lines.insert(line);
      if (stylesNow.contains(line)) {
        merged.styles.insert(line, stylesNow.value(line));
      } else {
        merged.styles.remove(line);
      }
    }
  }
  return merged;
}

}  // namespace kestrelle::CategorySort
