// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QSet>
#include <QString>

#include "settings/line_settings.h"

// The stored line set as a set: read afresh every time, written sorted, every entry of another
// type that the stored array holds kept after the keys.
namespace kestrelle::LineSet {

QSet<QString> read();
// False when the store did not take the write.
bool write(const QSet<QString>& keys);

}  // namespace kestrelle::LineSet
