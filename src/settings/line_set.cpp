#include "settings/line_set.h"

#include "settings/line_settings.h"
#include "settings/prefs_store.h"
#include "settings/string_order.h"

namespace kestrelle::LineSet {

QSet<QString> read() {
  const QStringList keys = Preferences::standard()
                               .stringArrayForKey(QString::fromLatin1(kDefaultsKey))
                               .value_or(QStringList{});
  return QSet<QString>(keys.cbegin(), keys.cend());
}

bool write(const QSet<QString>& keys) {
  return Preferences::standard().setObject(QString::fromLatin1(kDefaultsKey), sortedKeys(keys));
}

}  // namespace kestrelle::LineSet
