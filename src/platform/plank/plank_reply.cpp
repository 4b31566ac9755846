// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/plank/plank_reply.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QMetaType>

namespace kestrelle::Plank {

// Debug lines (each failed call) only when asked for with QT_LOGGING_RULES.
Q_LOGGING_CATEGORY(lcPlank, "kestrelle.plank", QtInfoMsg)

namespace {

// QtDBus hands basic D-Bus types over as the matching Qt type and anything it cannot map as a
// QDBusArgument; comparing the exact type keeps a double or a string from passing for an int.
template <typename T>
const T* exactly(const QVariant& value) {
  return value.metaType() == QMetaType::fromType<T>() ? static_cast<const T*>(value.constData())
                                                      : nullptr;
}

bool onScreen(int v) {
  return v >= -kMaxCoordinate && v <= kMaxCoordinate;
}

}  // namespace

std::optional<QStringList> decodeUris(const QVariantList& arguments) {
  if (arguments.size() != 1) return std::nullopt;
  const auto* uris = exactly<QStringList>(arguments[0]);
  if (!uris || uris->size() > kMaxItems) return std::nullopt;
  for (const QString& uri : *uris) {
    if (uri.isEmpty() || uri.size() > kMaxUriLength) return std::nullopt;
  }
  return *uris;
}

std::optional<int> decodeCount(const QVariantList& arguments) {
  if (arguments.size() != 1) return std::nullopt;
  const int* count = exactly<int>(arguments[0]);
  if (!count || *count < 0 || *count > kMaxItems) return std::nullopt;
  return *count;
}

std::optional<bool> decodeFlag(const QVariantList& arguments) {
  if (arguments.size() != 1) return std::nullopt;
  const bool* flag = exactly<bool>(arguments[0]);
  if (!flag) return std::nullopt;
  return *flag;
}

std::optional<Hover> decodeHover(const QVariantList& arguments) {
  if (arguments.size() != 4) return std::nullopt;
  const int* x = exactly<int>(arguments[0]);
  const int* y = exactly<int>(arguments[1]);
  const int* position = exactly<int>(arguments[2]);
  const bool* ok = exactly<bool>(arguments[3]);
  if (!x || !y || !position || !ok) return std::nullopt;
  // Plank answers an unknown item with false and whatever it had in its variables.
  if (!*ok) return Hover{};
  if (!onScreen(*x) || !onScreen(*y) || *position < 0 || *position > 3) return std::nullopt;
  return Hover{true, *x, *y, Edge(*position)};
}

QString describe(const QVariantList& arguments) {
  QStringList parts;
  for (const QVariant& v : arguments) {
    if (v.metaType() == QMetaType::fromType<QDBusArgument>())
      parts << static_cast<const QDBusArgument*>(v.constData())->currentSignature();
    else if (v.metaType() == QMetaType::fromType<QDBusVariant>())
      parts << QStringLiteral("v");
    else
      parts << QString::fromLatin1(v.metaType().name() ? v.metaType().name() : "?");
  }
  return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

std::optional<Edge> edgeFromName(const QString& name) {
  if (name == QLatin1String("left")) return Edge::Left;
  if (name == QLatin1String("right")) return Edge::Right;
  if (name == QLatin1String("top")) return Edge::Top;
  if (name == QLatin1String("bottom")) return Edge::Bottom;
  return std::nullopt;
}

}  // namespace kestrelle::Plank
