// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/cinnamon/cinnamon_reply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <cmath>

namespace kestrelle::Cinnamon {
namespace {

// The stage reports positions in floats that sit a few millionths off the pixel they stand on
// (52.0000076, 859.99994): thousandths are as fine as a box is ever placed.
double settled(double v) {
  // 52.0000076 becomes 52000.0076, rounds to 52000 and comes back as 52, so answers that differ
  // only by this noise compare equal.
  return std::round(v * 1000) / 1000;
}

// Takes the array as x, y, width and height in that order, and gives no box at all when one of the
// four does not fit.
std::optional<QRectF> boxOf(const QJsonValue& value) {
  if (!value.isArray()) return std::nullopt;
  const QJsonArray a = value.toArray();
  if (a.size() != 4) return std::nullopt;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    // isDouble is true of every JSON number; a string, a null or a bool is not one.
    if (!a[i].isDouble()) return std::nullopt;
    v[i] = a[i].toDouble();
    // The bound holds for each number by itself, so a right edge (x plus width) can still come to
    // twice kMaxCoordinate.
    if (!std::isfinite(v[i]) || std::abs(v[i]) > kMaxCoordinate) return std::nullopt;
  }
  // Only the sizes must not be negative. A position left of or above the origin passes, and so
  // does a box of zero width or height.
  if (v[2] < 0 || v[3] < 0) return std::nullopt;
  return QRectF(settled(v[0]), settled(v[1]), settled(v[2]), settled(v[3]));
}

std::optional<int> integerOf(const QJsonValue& value, int least, int most) {
  if (!value.isDouble()) return std::nullopt;
  const double d = value.toDouble();
  // Written so that a NaN fails too, and tested before the cast, as converting a double beyond
  // int's range is undefined. With bounds 0 and 3, 2.0 gives 2, while 2.5 fails because its floor
  // is 2.
  if (!(d >= least && d <= most) || d != std::floor(d)) return std::nullopt;
  return int(d);
}

// Writes to fault without a null check, so the caller must pass a real string; decodeLists sees to
// that.
std::optional<Button> buttonOf(const QJsonValue& value, QString* fault) {
  if (!value.isObject()) {
    *fault = QStringLiteral("a button is not an object");
    return std::nullopt;
  }
  const QJsonObject o = value.toObject();
  const QJsonValue app = o.value(QLatin1String("app"));
  // A JSON string can carry an escaped NUL, which QString keeps as an ordinary character, so it
  // has to be looked for.
  if (!app.isString() || app.toString().isEmpty() || app.toString().size() > kMaxAppIdLength ||
      app.toString().contains(QChar(0))) {
    *fault = QStringLiteral("a button's app id is missing or not a plain string");
    return std::nullopt;
  }
  const QJsonValue pinned = o.value(QLatin1String("pinned"));
  const QJsonValue shown = o.value(QLatin1String("shown"));
  if (!pinned.isBool() || !shown.isBool()) {
    *fault = QStringLiteral("a button's pinned or shown flag is missing or not a boolean");
    return std::nullopt;
  }
  const std::optional<QRectF> box = boxOf(o.value(QLatin1String("box")));
  const std::optional<QRectF> icon = boxOf(o.value(QLatin1String("icon")));
  if (!box || !icon) {
    *fault = QStringLiteral("a button's box or icon is not four numbers of a screen");
    return std::nullopt;
  }
  return Button{app.toString(), pinned.toBool(), shown.toBool(), *box, *icon};
}

std::optional<WindowList> listOf(const QJsonValue& value, QString* fault) {
  if (!value.isObject()) {
    *fault = QStringLiteral("a window list is not an object");
    return std::nullopt;
  }
  const QJsonObject o = value.toObject();
  // Cinnamon numbers its panels from 1; -1 stands for an applet not on a panel yet.
  const std::optional<int> panel = integerOf(o.value(QLatin1String("panel")), -1, 1000);
  const std::optional<int> side = integerOf(o.value(QLatin1String("side")), 0, 3);
  if (!panel || !side) {
    *fault = QStringLiteral("a window list's panel or side is missing or out of range");
    return std::nullopt;
  }
  const QJsonValue buttons = o.value(QLatin1String("buttons"));
  if (!buttons.isArray() || buttons.toArray().size() > kMaxButtons) {
    *fault = QStringLiteral("a window list's buttons are missing or too many");
    return std::nullopt;
  }
  // The cast gives a named edge because side was held to 0 to 3 above: 2 becomes Side::Bottom.
  WindowList list{*panel, Side(*side), {}};
  for (const QJsonValue& b : buttons.toArray()) {
    std::optional<Button> button = buttonOf(b, fault);
    // One bad button drops the whole list, and with it the whole answer; fault already holds the
    // reason from buttonOf.
    if (!button) return std::nullopt;
    list.buttons.push_back(std::move(*button));
  }
  return list;
}

}  // namespace

std::optional<std::vector<WindowList>> decodeLists(const QByteArray& answer, QString* fault) {
  QString why;
  // The helpers write their reason unconditionally, so a caller that passes no fault gets a local
  // string in its place.
  QString* at = fault ? fault : &why;
  // Checked before parsing, so that an oversized answer costs no JSON work.
  if (answer.size() > kMaxAnswerBytes) {
    *at = QStringLiteral("the answer is %1 bytes long").arg(answer.size());
    return std::nullopt;
  }
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(answer, &error);
  if (error.error != QJsonParseError::NoError || !doc.isArray()) {
    *at = QStringLiteral("the answer is not a JSON array");
    return std::nullopt;
  }
  const QJsonArray lists = doc.array();
  if (lists.size() > kMaxLists) {
    *at = QStringLiteral("the answer holds %1 window lists").arg(lists.size());
    return std::nullopt;
  }
  std::vector<WindowList> out;
  for (const QJsonValue& l : lists) {
    std::optional<WindowList> list = listOf(l, at);
    if (!list) return std::nullopt;
    out.push_back(std::move(*list));
  }
  return out;
}

}  // namespace kestrelle::Cinnamon
