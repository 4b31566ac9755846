#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

// Property lists as QVariant: QString, qlonglong (integer), double (real), bool, QDateTime,
// QByteArray, QVariantList, QVariantMap. Integers stay integers and reals stay reals through a
// read and a write, so a value that is only moved keeps its exact type.
namespace kestrelle::plist {

// Parses XML or binary property-list bytes. Absent when the bytes are not a property list.
std::optional<QVariant> parse(const QByteArray& bytes);

// Serialises a value as an XML property list. Absent when the value holds something a property
// list cannot carry (an invalid variant, a map or list containing one, an unknown type).
std::optional<QByteArray> toXml(const QVariant& value);

// Reads a property-list file. Absent when the file is missing, unreadable or not a property list.
std::optional<QVariant> readFile(const QString& path);

// Writes an XML property list atomically (temporary file and rename); false on any failure, in
// which case the old file is left as it was.
bool writeFileAtomically(const QString& path, const QVariant& value);

// True for the QVariant types that map onto property-list types.
bool isPropertyListValue(const QVariant& value);

}  // namespace kestrelle::plist
