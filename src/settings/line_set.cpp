// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "settings/line_set.h"

#include "settings/string_order.h"

namespace kestrelle::LineSet {

QSet<QString> read() {
  const QStringList& keys = current();
  return QSet<QString>(keys.cbegin(), keys.cend());
}

bool write(const QSet<QString>& keys) {
  return save(sortedKeys(keys));
}

}  // namespace kestrelle::LineSet
