// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "shelf_host.h"

#include <algorithm>

#include "settings/prefs_store.h"

namespace kestrelle::Shelf {

// Host::show is the one way the row changes: it rebuilds the source's items from the titles and
// then signals, so a listener that reads on the signal gets the new row. The arranger's sort and
// undo both go through it, with the former order held in the preferences between them.
DockTraits Host::traits() const {
  return {.window = {.windowClass = "kestrelle-test-shelf"},
          .backdrop = 0xff203040,
          .pacing = DockTraits::Pacing::Announced};
}

void Host::show(const QStringList& titles) {
  titles_ = titles;
  std::vector<DockItem> items;
  for (qsizetype i = 0; i < titles.size(); ++i)
    items.push_back(*DockSources::item(
        titles[i], {}, {}, QRectF(kLeft + double(i) * kIcon, 900 - kIcon, kIcon, kIcon)));
  source_.items_ = std::move(items);
  emit changed();
}

DockArranger::Outcome Arranger::sort(double) {
  QStringList sorted = host_.titles();
  std::sort(sorted.begin(), sorted.end());
  // An order already sorted returns before the write, so a second sort leaves the first one's
  // stored order, and with it the undo, in place.
  if (sorted == host_.titles()) return {};
  Preferences::standard().setObject(undoKey(), QVariantMap{{"order", host_.titles()}});
  host_.show(sorted);
  return {.changed = true};
}

DockArranger::Outcome Arranger::undo() {
  const std::optional<QVariantMap> before = Preferences::standard().dictionaryForKey(undoKey());
  if (!before) return {};
  Preferences::standard().removeObject(undoKey());
  host_.show(before->value("order").toStringList());
  return {.changed = true};
}

DockHostEntry entry() {
  return {.name = QStringLiteral("shelf"),
          .description = QStringLiteral("a stand-in shelf of apps"),
          .present = [] { return false; },
          .make = [] { return std::make_unique<Host>(); }};
}

}  // namespace kestrelle::Shelf
