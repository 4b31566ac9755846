// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "settings/settings_migration.h"

#include "settings/paths.h"
#include "settings/prefs_store.h"

namespace kestrelle::SettingsMigration {

const QStringList& keys() {
  static const QStringList list{"lineAfter",  "lineColor",      "lineThickness", "lineHeight",
                                "lineStyles", "managedSpacers", "sortUndo"};
  return list;
}

void run(const QString& runningBundleId) {
  PrefsDomain& current = Preferences::standard();
  const QString done = QString::fromLatin1(doneKey);
  if (current.boolForKey(done)) return;
  // A file that does not read may be half written by another program: copying now would set it
  // aside. The copy waits for a launch that finds it readable.
  if (current.isDamaged()) return;
  const QString old = QString::fromLatin1(oldDomain);
  if (runningBundleId == old) return;
  PrefsDomain* source = Preferences::suite(old);
  if (!source) return;
  const std::optional<QVariantMap> values = source->persistentDomain();
  if (!values) return;

  for (const QString& key : keys()) {
    if (current.objectForKey(key).isValid()) continue;
    const auto it = values->constFind(key);
    if (it != values->cend()) current.setObject(key, *it);
  }
  current.setBool(done, true);
}

void run() {
  run(QString::fromLatin1(kBundleIdentifier));
}

}  // namespace kestrelle::SettingsMigration
