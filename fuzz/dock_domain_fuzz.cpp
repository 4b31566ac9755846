// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// A Dock domain through spacer reconciliation, the category sort and its undo. The first byte
// picks the lines that want room; the rest is the Dock's preference file. Tiles the system only
// moves come back identical, a second reconciliation changes nothing, and the undo restores the
// list exactly.
#include <QSet>
#include <QVariantList>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dock/app_categories.h"
#include "dock/category_sort.h"
#include "dock/dock_prefs.h"
#include "dock/dock_spacers.h"
#include "dock/item_key.h"
#include "exact_variant.h"
#include "fuzz_env.h"
#include "platform/dock_list_sort.h"
#include "settings/line_settings.h"
#include "settings/paths.h"
#include "settings/plist.h"
#include "settings/prefs_store.h"

using namespace kestrelle;

namespace {

// `after` is `before` with new spacer tiles put in between, nothing else.
bool onlySpacersAdded(const QVariantList& before, const QVariantList& after) {
  const QVariant spacer = DockPrefs::newSpacerTile();
  qsizetype i = 0;
  for (const QVariant& tile : after) {
    if (i < before.size() && identical(tile, before[i])) {
      ++i;
    } else if (!identical(tile, spacer)) {
      return false;
    }
  }
  return i == before.size();
}

// `sorted` holds exactly the tiles of `apps` that are not spacers, each one identical.
bool sameTilesWithoutSpacers(const QVariantList& apps, const QVariantList& sorted) {
  std::vector<bool> used(size_t(apps.size()), false);
  qsizetype kept = 0;
  for (const QVariant& tile : apps) kept += DockPrefs::isSpacer(tile) ? 0 : 1;
  if (kept != sorted.size()) return false;
  for (const QVariant& tile : sorted) {
    bool found = false;
    for (qsizetype i = 0; i < apps.size() && !found; ++i) {
      if (!used[size_t(i)] && !DockPrefs::isSpacer(apps[i]) && identical(tile, apps[i])) {
        used[size_t(i)] = true;
        found = true;
      }
    }
    if (!found) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz::startAfresh();
  const uint8_t pick = data[0];
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  const QString dockFile = Preferences::domain(kDockDomain).path();
  fuzz::writeRaw(dockFile, bytes);
  QString unwritable;
  plist::parse(bytes, &unwritable);

  const std::optional<QVariantList> apps = DockPrefs::readApps();
  QSet<QString> wanted;
  if (pick & 0x80) wanted.insert(QString::fromLatin1(kFinderKey));
  if (!apps) {
    FUZZ_CHECK(DockSpacers::reconcile(wanted, false) == DockSpacers::Reconciled::Failed);
    FUZZ_CHECK(fuzz::readRaw(dockFile) == bytes);
    return 0;
  }
  for (qsizetype i = 0; i < apps->size(); ++i) {
    if ((pick >> (i % 7)) & 1) {
      if (const auto key = DockPrefs::keyOf(apps->at(i))) wanted.insert(*key);
    }
  }

  DockSpacers::reconcile(wanted, false);
  const std::optional<QVariantList> reconciled = DockPrefs::readApps();
  FUZZ_CHECK(reconciled);
  FUZZ_CHECK(onlySpacersAdded(*apps, *reconciled));
  if (!unwritable.isEmpty()) FUZZ_CHECK(fuzz::readRaw(dockFile) == bytes);
  FUZZ_CHECK(DockSpacers::reconcile(wanted, false) != DockSpacers::Reconciled::Rewritten);
  FUZZ_CHECK(identical(*DockPrefs::readApps(), *reconciled));

  // The sort and its undo, as the controller runs them.
  PrefsDomain& prefs = Preferences::standard();
  const QVariantList beforeSort = *reconciled;
  const QStringList lines(wanted.cbegin(), wanted.cend());
  const CategorySort::SortPlan plan =
      CategorySort::planSort(beforeSort, lines, std::nullopt, DockSpacers::managed());
  FUZZ_CHECK(sameTilesWithoutSpacers(beforeSort, plan.sortedApps));
  if (!prefs.setObject(QString::fromLatin1(kDefaultsKey), lines)) return 0;
  if (!SortTransaction::sort(48).changed) {
    FUZZ_CHECK(identical(*DockPrefs::readApps(), beforeSort));
    return 0;
  }
  FUZZ_CHECK(sameTilesWithoutSpacers(*DockPrefs::readApps(), plan.sortedApps));

  FUZZ_CHECK(SortTransaction::undo().changed);
  FUZZ_CHECK(identical(*DockPrefs::readApps(), beforeSort));
  return 0;
}
