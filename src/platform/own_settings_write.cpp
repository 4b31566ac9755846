/*
 * Routes one planned write by its target's name, to the line set or to the preferences.
 */
#include "platform/own_settings_write.h"

#include <QSet>
#include <QStringList>

#include "settings/line_set.h"
#include "settings/prefs_store.h"

namespace kestrelle {

std::optional<bool> writeOwnSetting(const WritePlan::Write& write) {
  if (write.target == QLatin1String(WritePlan::linesTarget)) {
    const QStringList keys = write.value.toStringList();
    return LineSet::write(QSet<QString>(keys.cbegin(), keys.cend()));
  }
  if (const std::optional<QString> key = WritePlan::settingOf(write.target)) {
    PrefsDomain& prefs = Preferences::standard();
    // An invalid value stands for an absent key, so the key is removed instead of stored.
    return write.value.isValid() ? prefs.setObject(*key, write.value) : prefs.removeObject(*key);
  }
  return std::nullopt;
}

}  // namespace kestrelle
