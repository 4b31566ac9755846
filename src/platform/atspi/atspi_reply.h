// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QLoggingCategory>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>
#include <vector>

class QDBusMessage;

// What the accessibility bus answers, decoded into plain values. QtDBus hands compound replies
// over as QDBusArgument; plain() turns them into nested QVariantLists first (bounded in size and
// depth), so that every decoder below works on plain variants and refuses anything but the exact
// shapes AT-SPI sends and values a dock on a real screen can have. A refused reply counts as no
// reply.
namespace kestrelle::Atspi {

Q_DECLARE_LOGGING_CATEGORY(lcAtspi)

inline constexpr char kRegistryService[] = "org.a11y.atspi.Registry";
inline constexpr char kRootPath[] = "/org/a11y/atspi/accessible/root";
inline constexpr char kRegistryPath[] = "/org/a11y/atspi/registry";
inline constexpr char kAccessible[] = "org.a11y.atspi.Accessible";
inline constexpr char kComponent[] = "org.a11y.atspi.Component";
inline constexpr char kCollection[] = "org.a11y.atspi.Collection";

// AT-SPI's numbering of the roles and states this host looks for.
inline constexpr int kRolePushButton = 43;
inline constexpr int kRoleToggleButton = 62;
inline constexpr int kStateShowing = 25;

// A dock with more buttons than this is no dock anyone reads gaps on: such a list is refused
// whole, since every button costs two calls.
inline constexpr int kMaxButtons = 512;
// Longer than any app's name a dock shows.
inline constexpr int kMaxNameLength = 1024;
// X11 places windows at 16-bit coordinates; anything beyond is not on a screen.
inline constexpr int kMaxCoordinate = 32767;
// Beyond this the reply is not one AT-SPI sends to the questions asked here.
inline constexpr int kMaxElements = 16384;

// An object on the accessibility bus: the owner's bus name and its path.
struct ObjectRef {
  QString service;
  QString path;
  bool operator==(const ObjectRef&) const = default;
};

// One dock button as a read found it.
struct Button {
  QString name;
  QRect extents;  // root-window pixels
  int dock = 0;   // which of the shell's docks (one per monitor, where it shows several)
  std::optional<QRect> icon;  // the icon drawn inside it, root-window pixels, where measured
  bool operator==(const Button&) const = default;
};

// QDBusArgument (arrays, structures, variants) as nested QVariantLists, basic values as they are;
// invalid when the argument nests deeper than a few levels, holds a map, or more than
// kMaxElements values.
QVariant plain(const QVariant& argument);
QVariantList plain(const QVariantList& arguments);

// GetChildren / GetMatches: one a(so) of object refs, each with a bus name and an object path.
std::optional<std::vector<ObjectRef>> decodeRefs(const QVariantList& arguments);
// The Parent property: a variant holding one (so).
std::optional<ObjectRef> decodeParent(const QVariantList& arguments);
// GetRole: one u, below AT-SPI's highest role number with room to spare.
std::optional<int> decodeRole(const QVariantList& arguments);
// GetState: one au bitset; whether SHOWING is set.
std::optional<bool> decodeShowing(const QVariantList& arguments);
// GetExtents: one (iiii), a rectangle with a size and within X11's coordinate range. The
// overview's hidden copies at the least 32-bit integer do not decode.
std::optional<QRect> decodeExtents(const QVariantList& arguments);
// The Name property: a variant holding one string, no longer than kMaxNameLength. Empty names
// decode (as empty); a string that came from bytes that were not UTF-8 holds U+FFFD and is
// refused.
std::optional<QString> decodeName(const QVariantList& arguments);
// A button from the replies to its Name and GetExtents: absent when either does not decode or the
// name is empty (the dock's scroll bars are nameless push buttons).
std::optional<Button> decodeButton(const QVariantList& nameReply, const QVariantList& extentsReply);
// org.a11y.Bus.GetAddress: one string that reads as a D-Bus address (transport:key=value,...;
// every value non-empty and of the characters an address allows).
std::optional<QString> decodeAddress(const QVariantList& arguments);
// The same from the whole reply: an error reply carries its text as its one string argument,
// which is no address.
std::optional<QString> decodeAddress(const QDBusMessage& reply);

// A reply's values as plain() makes them; none for an error (or anything but a method's reply),
// whose arguments are the error's text and must never be taken for an answer.
std::optional<QVariantList> valuesOf(const QDBusMessage& reply);

// The D-Bus-ish shape of what was received, for the one log line about a reply that does not
// decode.
QString describe(const QVariantList& arguments);

}  // namespace kestrelle::Atspi
