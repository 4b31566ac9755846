// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/trust.h"

#include <QStringList>

#include "settings/prefs_store.h"

namespace kestrelle::Trust {
namespace {

// Answers whether a bundle identifier is on a string list kept under one preferences key, and
// edits that list. Lookup and edit both go through record() and kKey, and neither keeps a copy
// here between calls.
PrefsDomain& record() {
  return Preferences::domain(QString::fromLatin1(kPrivacyDomain));
}
const QString kKey = QString::fromLatin1(kPrivacyAccessibilityKey);

}  // namespace

bool isProcessTrusted(const QString& bundleId) {
  if (bundleId.isEmpty()) return false;
  const std::optional<QStringList> trusted = record().stringArrayForKey(kKey);
  return trusted && trusted->contains(bundleId);
}

void setTrusted(const QString& bundleId, bool trusted) {
  if (bundleId.isEmpty()) return;
  // Entries that are not strings never grant anything; a rewrite keeps only the strings.
  QStringList ids;
  const QVariant current = record().objectForKey(kKey);
  if (current.typeId() == QMetaType::QVariantList) {
    for (const QVariant& entry : current.toList()) {
      if (entry.typeId() == QMetaType::QString && !ids.contains(entry.toString()))
        ids.append(entry.toString());
    }
  }
  const bool listed = ids.contains(bundleId);
  // Skipping the write also needs equal sizes, so that a list with stray entries is still
  // rewritten: trusting "a" in ["a", 7, "a"] gives ids ["a"], 1 against 3, and the shorter list is
  // stored.
  if (listed == trusted && current.typeId() == QMetaType::QVariantList &&
      ids.size() == current.toList().size())
    return;
  if (trusted && !listed) ids.append(bundleId);
  if (!trusted) ids.removeAll(bundleId);
  record().setObject(kKey, ids);
}

}  // namespace kestrelle::Trust
