// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <cmath>

// The same value of the same type all the way down. QVariant's own == calls -1 and
// 18446744073709551615 different but 1 and 1.0 equal, and looks into no foreign type's bytes the
// way a round trip must.
inline bool identical(const QVariant& a, const QVariant& b) {
  if (a.metaType() != b.metaType()) return false;
  switch (a.typeId()) {
    case QMetaType::QVariantList: {
      const QVariantList x = a.toList();
      const QVariantList y = b.toList();
      if (x.size() != y.size()) return false;
      for (qsizetype i = 0; i < x.size(); ++i) {
        if (!identical(x[i], y[i])) return false;
      }
      return true;
    }
    case QMetaType::QVariantMap: {
      const QVariantMap x = a.toMap();
      const QVariantMap y = b.toMap();
      if (x.keys() != y.keys()) return false;
      for (auto it = x.cbegin(); it != x.cend(); ++it) {
        if (!identical(it.value(), y.value(it.key()))) return false;
      }
      return true;
    }
    case QMetaType::Double: {
      const double x = a.toDouble();
      const double y = b.toDouble();
      return x == y || (std::isnan(x) && std::isnan(y));
    }
    default:
      return a == b;
  }
}
