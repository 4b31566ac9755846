// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/atspi/atspi_reply.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QRegularExpression>
#include <limits>

namespace kestrelle::Atspi {

// Debug lines (each failed call) only when asked for with QT_LOGGING_RULES.
Q_LOGGING_CATEGORY(lcAtspi, "kestrelle.dashtodock", QtInfoMsg)

namespace {

// The argument itself is depth 0, so five levels are read. A list of object refs needs three: the
// array, its structures and their strings.
constexpr int kMaxDepth = 4;

// Counts every value taken from one reply, so that a huge reply stops being read at the limit.
struct Budget {
  // Containers count as well as their contents: a list of 5461 object refs takes 1 + 3 * 5461 =
  // 16384 and just fits.
  int left = kMaxElements;
  bool take() { return left-- > 0; }
};

QVariant plainOf(const QVariant& value, int depth, Budget& budget);

QVariant plainOfArgument(const QDBusArgument& argument, int depth, Budget& budget) {
  QVariantList out;
  switch (argument.currentType()) {
    case QDBusArgument::BasicType:
    case QDBusArgument::VariantType:
      return plainOf(argument.asVariant(), depth, budget);
    case QDBusArgument::ArrayType:
    case QDBusArgument::StructureType: {
      // Remembered before the container is entered, because from then on currentType() tells of
      // the element inside, and the matching end call has to be chosen by the container.
      const bool array = argument.currentType() == QDBusArgument::ArrayType;
      array ? argument.beginArray() : argument.beginStructure();
      bool whole = true;
      while (whole && !argument.atEnd()) {
        const QVariant element = plainOf(argument.asVariant(), depth + 1, budget);
        // One element that cannot be read refuses the whole container, so a cut-off list is never
        // taken for a shorter one. An empty container is still a valid, empty list.
        whole = element.isValid();
        if (whole) out.append(element);
      }
      // Ended even when given up halfway: each begin holds a reader of its own until its end.
      array ? argument.endArray() : argument.endStructure();
      if (!whole) return {};
      return out;
    }
    default:  // maps, and anything QtDBus could not read
      return {};
  }
}

QVariant plainOf(const QVariant& value, int depth, Budget& budget) {
  if (depth > kMaxDepth || !budget.take()) return {};
  if (value.metaType() == QMetaType::fromType<QDBusArgument>())
    return plainOfArgument(qvariant_cast<QDBusArgument>(value), depth, budget);
  // A variant becomes a list of one, a level deeper, so that decoders can tell a wrapped value
  // from a bare one. If the inner value cannot be read, the list holds an invalid variant, which
  // holds() refuses.
  if (value.metaType() == QMetaType::fromType<QDBusVariant>())
    return QVariantList{plainOf(qvariant_cast<QDBusVariant>(value).variant(), depth + 1, budget)};
  if (value.metaType() == QMetaType::fromType<QVariantList>()) {
    QVariantList out;
    for (const QVariant& element : value.toList()) {
      const QVariant p = plainOf(element, depth + 1, budget);
      if (!p.isValid()) return {};
      out.append(p);
    }
    return out;
  }
  // Whatever is left passes as it is and counts as one value, even a QStringList.
  return value;
}

// Compares the exact type instead of asking whether the value converts, since QVariant would
// readily turn a string of digits into a number.
bool holds(const QVariant& value, QMetaType type) {
  return value.metaType() == type;
}

// Points into the variant's own storage without a copy, so the result is good only while that
// variant lives and is unchanged.
const QVariantList* listIn(const QVariant& value) {
  return holds(value, QMetaType::fromType<QVariantList>())
             ? reinterpret_cast<const QVariantList*>(value.constData())
             : nullptr;
}

// One (so): a bus name and an object path; QtDBus may give the path as a path or a string.
std::optional<ObjectRef> refOf(const QVariant& value) {
  const QVariantList* pair = listIn(value);
  if (!pair || pair->size() != 2) return std::nullopt;
  const QVariant& name = (*pair)[0];
  const QVariant& path = (*pair)[1];
  if (!holds(name, QMetaType::fromType<QString>())) return std::nullopt;
  QString p;
  if (holds(path, QMetaType::fromType<QDBusObjectPath>()))
    p = qvariant_cast<QDBusObjectPath>(path).path();
  else
    return std::nullopt;
  const QString n = name.toString();
  // D-Bus allows a bus name at most 255 characters, and an object path starts with a slash.
  if (n.isEmpty() || n.size() > 255 || !p.startsWith(QLatin1Char('/'))) return std::nullopt;
  return ObjectRef{n, p};
}

// The one value inside a variant reply, as plain() leaves it: a list of one.
const QVariant* inVariant(const QVariantList& arguments) {
  // A variant holding one string arrives as an argument list of one whose only element is again a
  // list of one; both layers are checked. The returned pointer points into `arguments`.
  if (arguments.size() != 1) return nullptr;
  const QVariantList* wrapped = listIn(arguments.front());
  if (!wrapped || wrapped->size() != 1) return nullptr;
  return &wrapped->front();
}

}  // namespace

QVariant plain(const QVariant& argument) {
  Budget budget;
  return plainOf(argument, 0, budget);
}

QVariantList plain(const QVariantList& arguments) {
  QVariantList out;
  // One budget for all the arguments together, so that many of them cannot add up to more than the
  // limit. A refused argument keeps its place as an invalid variant.
  Budget budget;
  for (const QVariant& argument : arguments) out.append(plainOf(argument, 0, budget));
  return out;
}

std::optional<std::vector<ObjectRef>> decodeRefs(const QVariantList& arguments) {
  if (arguments.size() != 1) return std::nullopt;
  const QVariantList* list = listIn(arguments.front());
  if (!list || list->size() > kMaxElements) return std::nullopt;
  std::vector<ObjectRef> refs;
  refs.reserve(list->size());
  for (const QVariant& element : *list) {
    std::optional<ObjectRef> ref = refOf(element);
    // One malformed ref refuses the list. An empty list decodes to an empty vector, which is how
    // an object without children differs from a failed reply.
    if (!ref) return std::nullopt;
    refs.push_back(std::move(*ref));
  }
  return refs;
}

std::optional<ObjectRef> decodeParent(const QVariantList& arguments) {
  const QVariant* value = inVariant(arguments);
  return value ? refOf(*value) : std::nullopt;
}

std::optional<int> decodeRole(const QVariantList& arguments) {
  constexpr uint kMaxRole = 1024;
  if (arguments.size() != 1 || !holds(arguments.front(), QMetaType::fromType<uint>()))
    return std::nullopt;
  const uint role = arguments.front().toUInt();
  // Checked while still unsigned, so that the cast to int cannot turn a huge value negative.
  if (role >= kMaxRole) return std::nullopt;
  return int(role);
}

std::optional<bool> decodeShowing(const QVariantList& arguments) {
  if (arguments.size() != 1) return std::nullopt;
  const QVariantList* words = listIn(arguments.front());
  // AT-SPI sends two words; a few more would still be a state set, hundreds would not.
  if (!words || words->size() < 1 || words->size() > 8) return std::nullopt;
  for (const QVariant& word : *words)
    if (!holds(word, QMetaType::fromType<uint>())) return std::nullopt;
  // State 25 is bit 25 of word 0 (25 / 32 = 0), which the least size of one word covers. A state
  // from 32 on would need that minimum raised.
  return ((*words)[kStateShowing / 32].toUInt() >> (kStateShowing % 32)) & 1u;
}

std::optional<QRect> decodeExtents(const QVariantList& arguments) {
  if (arguments.size() != 1) return std::nullopt;
  const QVariantList* box = listIn(arguments.front());
  if (!box || box->size() != 4) return std::nullopt;
  int v[4];
  for (int i = 0; i < 4; ++i) {
    if (!holds((*box)[i], QMetaType::fromType<int>())) return std::nullopt;
    v[i] = (*box)[i].toInt();
  }
  // Position and size are bounded separately, so a right edge can reach 32767 + 32767 - 1 = 65533,
  // past the screen range but far from overflowing QRect's int arithmetic.
  const auto within = [](int c) { return c >= -kMaxCoordinate && c <= kMaxCoordinate; };
  if (!within(v[0]) || !within(v[1]) || v[2] <= 0 || v[3] <= 0 || v[2] > kMaxCoordinate ||
      v[3] > kMaxCoordinate)
    return std::nullopt;
  return QRect(v[0], v[1], v[2], v[3]);
}

std::optional<QString> decodeName(const QVariantList& arguments) {
  const QVariant* value = inVariant(arguments);
  if (!value || !holds(*value, QMetaType::fromType<QString>())) return std::nullopt;
  const QString name = value->toString();
  if (name.size() > kMaxNameLength || name.contains(QChar::ReplacementCharacter))
    return std::nullopt;
  return name;
}

std::optional<Button> decodeButton(const QVariantList& nameReply,
                                   const QVariantList& extentsReply) {
  const std::optional<QString> name = decodeName(nameReply);
  const std::optional<QRect> extents = decodeExtents(extentsReply);
  if (!name || name->isEmpty() || !extents) return std::nullopt;
  // The dock number and icon keep their defaults here, as neither reply tells them.
  return Button{*name, *extents};
}

std::optional<QString> decodeAddress(const QVariantList& arguments) {
  if (arguments.size() != 1 || !holds(arguments.front(), QMetaType::fromType<QString>()))
    return std::nullopt;
  const QString address = arguments.front().toString();
  // The length is capped before the pattern is run on it.
  if (address.isEmpty() || address.size() > 4096) return std::nullopt;
  // transport:key=value,key=value;transport:... (D-Bus's address syntax, where a value holds
  // only the optionally-escaped characters or %xx escapes).
  static const QRegularExpression entry(
      QStringLiteral(R"(^[A-Za-z0-9_-]+:(?:[A-Za-z0-9_-]+=(?:[-0-9A-Za-z_/.\\*]|%[0-9A-Fa-f]{2})+)"
                     R"((?:,[A-Za-z0-9_-]+=(?:[-0-9A-Za-z_/.\\*]|%[0-9A-Fa-f]{2})+)*)?$)"));
  // Empty parts are dropped, so a trailing semicolon does no harm, while an address of semicolons
  // alone has no entries and is refused.
  const QStringList entries = address.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  if (entries.isEmpty()) return std::nullopt;
  for (const QString& one : entries)
    if (!entry.match(one).hasMatch()) return std::nullopt;
  // Returned whole, not split: the entries are alternatives, and each one has passed the pattern.
  return address;
}

std::optional<QString> decodeAddress(const QDBusMessage& reply) {
  const std::optional<QVariantList> values = valuesOf(reply);
  return values ? decodeAddress(*values) : std::nullopt;
}

std::optional<QVariantList> valuesOf(const QDBusMessage& reply) {
  // Told by the message's type, since an error's text would otherwise decode like any string.
  if (reply.type() != QDBusMessage::ReplyMessage) return std::nullopt;
  return plain(reply.arguments());
}

QString describe(const QVariantList& arguments) {
  QStringList parts;
  for (const QVariant& argument : arguments) {
    const QVariantList* list = listIn(argument);
    // Gives the shape and not the contents: a list of three and a uint read "(list of 3, uint)".
    // An invalid variant has no type name, hence the fallback.
    parts << (list ? QStringLiteral("list of %1").arg(list->size())
                   : QString::fromLatin1(argument.typeName() ? argument.typeName() : "invalid"));
  }
  return QLatin1Char('(') + parts.join(QLatin1String(", ")) + QLatin1Char(')');
}

}  // namespace kestrelle::Atspi
