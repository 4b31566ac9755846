#pragma once

#include <QSet>
#include <QString>

// The stored line set: the item keys with a line after them, kept under "lineAfter" as a sorted
// string array. Read afresh every time, written sorted.
namespace kestrelle::LineSet {

QSet<QString> read();
// False when the store did not take the write.
bool write(const QSet<QString>& keys);

}  // namespace kestrelle::LineSet
