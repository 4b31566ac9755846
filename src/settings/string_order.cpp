// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "settings/string_order.h"

#include <algorithm>

namespace kestrelle {

bool scalarLess(const QString& a, const QString& b) {
  const QString na = a.normalized(QString::NormalizationForm_C);
  const QString nb = b.normalized(QString::NormalizationForm_C);
  // UTF-32 order equals UTF-8 byte order, and UTF-8 is cheaper to build.
  return na.toUtf8() < nb.toUtf8();
}

QStringList sortedKeys(const QSet<QString>& keys) {
  QStringList sorted(keys.cbegin(), keys.cend());
  std::sort(sorted.begin(), sorted.end(), scalarLess);
  return sorted;
}

}  // namespace kestrelle
