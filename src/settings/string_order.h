// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace kestrelle {

// Ascending Unicode scalar order after canonical normalisation (NFC), the one string order used
// for sorted arrays and signatures.
bool scalarLess(const QString& a, const QString& b);

// A set of keys as the sorted array every stored set is written as.
QStringList sortedKeys(const QSet<QString>& keys);

}  // namespace kestrelle
