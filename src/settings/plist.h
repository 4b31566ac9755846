// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

// Property lists as QVariant: QString, qlonglong (integer), double (real), bool, QDateTime,
// QByteArray, QVariantList, QVariantMap. Integers stay integers and reals stay reals through a
// read and a write, so a value that is only moved keeps its exact type.
//
// Two more types keep what QString and qlonglong cannot: an integer above the signed 64-bit range
// reads as qulonglong, and a string whose bytes are not UTF-8 reads as plist::RawString holding
// those bytes. Both write back exactly what was read.
namespace kestrelle::plist {

// A string as stored, for bytes that do not decode as UTF-8. Callers that look for a QString see
// something else, as they would for any value of a foreign type.
struct RawString {
  QByteArray bytes;
  bool operator==(const RawString&) const = default;
};

// Deeper nesting is refused before the library builds a tree: the library frees its trees
// recursively, and a few megabytes of nested arrays would overflow the stack.
inline constexpr int kMaxDepth = 512;

// Preference files and Info.plist files are small; anything bigger is refused unread.
inline constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

// Parses XML or binary property-list bytes. Absent when the bytes are not a property list, are
// nested deeper than kMaxDepth, or hold a key with an embedded NUL. When the value parses but
// cannot be written back exactly (a date outside the range the library can write, a string with an
// embedded NUL, a key that is not UTF-8), *unwritable says why; otherwise it is cleared.
std::optional<QVariant> parse(const QByteArray& bytes, QString* unwritable = nullptr);

// Serialises a value as an XML property list. Absent when the value holds something a property
// list cannot carry (an invalid variant, a map or list containing one, an unknown type, a string
// with an embedded NUL, nesting deeper than kMaxDepth).
std::optional<QByteArray> toXml(const QVariant& value);

// Reads a property-list file. Absent when the path is missing, is not a regular file, is larger
// than kMaxFileSize, or does not hold a property list. Never blocks on a FIFO or a device.
std::optional<QVariant> readFile(const QString& path, QString* unwritable = nullptr);

// Writes an XML property list atomically (temporary file and rename); false on any failure, in
// which case the old file is left as it was.
bool writeFileAtomically(const QString& path, const QVariant& value);

// True for the QVariant types that map onto property-list types.
bool isPropertyListValue(const QVariant& value);

}  // namespace kestrelle::plist

Q_DECLARE_METATYPE(kestrelle::plist::RawString)
