// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "axwire/ax_protocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <charconv>
#include <cmath>
#include <limits>

namespace kestrelle::AxWire {
namespace {

// Turns requests, replies and accessibility values into JSON lines and back, and cuts a byte
// stream into such lines. Received bytes go through LineReader::append() and takeLine(); a line
// then goes to a decoder, which parses it with objectOf() and checks its fields. decodeReply()
// leaves the value undecoded, so the caller picks decodeValue(), decodeValues() or
// decodeElements() to suit its request. On the way out, the value encoders report failure as an
// Undefined JSON value, which encodeOk() turns into an empty array. Only LineReader keeps state
// between calls.
const QString kId = QStringLiteral("id");
const QString kOp = QStringLiteral("op");
const QString kEl = QStringLiteral("el");
const QString kName = QStringLiteral("name");
const QString kNames = QStringLiteral("names");
const QString kOk = QStringLiteral("ok");
const QString kValue = QStringLiteral("value");
const QString kError = QStringLiteral("error");
const QString kType = QStringLiteral("type");
const QString kCode = QStringLiteral("code");
const QString kHello = QStringLiteral("hello");

// Compact JSON escapes a newline inside a string, so the '\n' appended here is the only one in the
// line and can serve as its end mark.
QByteArray lineOf(const QJsonObject& object) {
  QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
  line.append('\n');
  return line;
}

std::optional<QJsonObject> objectOf(QByteArray line) {
  // The '\n' goes first so that the limit counts the same bytes as in LineReader: 65536 bytes plus
  // '\n' still pass. A longer line is refused before any parsing.
  if (line.endsWith('\n')) line.chop(1);
  if (line.size() > kMaxLineBytes) return std::nullopt;
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  return doc.object();
}

std::optional<quint64> integerOf(const QJsonValue& value) {
  if (!value.isDouble()) return std::nullopt;
  const double d = value.toDouble();
  // The range is checked before the cast, since converting a double that does not fit is undefined
  // behaviour. 7 passes; 7.5, -1 and 2^53 are refused.
  if (!std::isfinite(d) || d < 0 || d > double(kMaxInteger) || std::floor(d) != d)
    return std::nullopt;
  return quint64(d);
}

std::optional<double> realOf(const QJsonValue& value) {
  if (!value.isDouble()) return std::nullopt;
  const double d = value.toDouble();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

bool carries(double d) {
  return std::isfinite(d);
}

// A JSON string in UTF-8: quotes, backslashes and control characters escaped, the rest as is.
void appendJsonString(QByteArray& out, QStringView text) {
  out += '"';
  for (const char c : text.toUtf8()) {
    // Where char is signed, the bytes of a multi-byte UTF-8 character are negative and would pass
    // for control characters below; as unsigned they are 0x80 or more and are copied unchanged.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      static constexpr char hex[] = "0123456789abcdef";
      out += "\\u00";
      out += hex[u >> 4];
      out += hex[u & 0xf];
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace

QByteArray encodeHello(const QString& bundleId) {
  return lineOf(QJsonObject{{kHello, bundleId}});
}

QByteArray idPrefix(quint64 id) {
  char text[32] = "{\"id\":";
  // The digits start after the six characters of the opening text. A quint64 has at most 20
  // digits, so they end by offset 26 and leave room for the comma. Id 7 gives {"id":7, and the
  // range check is left to encodeRequest().
  char* end = std::to_chars(text + 6, text + sizeof text - 1, id).ptr;
  *end++ = ',';
  return QByteArray(text, end - text);
}

// Builds what follows the id's comma, so the result is not JSON by itself: the opening brace comes
// from idPrefix(). A body that can be carried ends in "}\n", so an empty one can only mean
// refusal.
QByteArray requestBody(const Request& request) {
  // Written by hand rather than through QJsonDocument: the client sends two dozen requests every
  // half second, and building a JSON object for each cost more than the socket itself.
  if (request.element > kMaxInteger) return {};
  QByteArray body;
  // Starts with a comma, so it must run after the op has been written.
  auto element = [&] { body += ",\"el\":" + QByteArray::number(request.element); };
  switch (request.op) {
    case Op::Children:
      body += "\"op\":\"children\"";
      element();
      break;
    case Op::Attribute:
      if (request.names.size() != 1) return {};
      body += "\"op\":\"attr\"";
      element();
      body += ",\"name\":";
      appendJsonString(body, request.names.front());
      break;
    case Op::Attributes:
      body += "\"op\":\"attrs\"";
      element();
      body += ",\"names\":[";
      for (qsizetype i = 0; i < request.names.size(); ++i) {
        if (i > 0) body += ',';
        appendJsonString(body, request.names[i]);
      }
      body += ']';
      break;
    case Op::Ping:
      body += "\"op\":\"ping\"";
      break;
  }
  body += "}\n";
  return body;
}

QByteArray encodeRequest(const Request& request) {
  if (request.id > kMaxInteger) return {};
  const QByteArray body = requestBody(request);
  if (body.isEmpty()) return {};
  return idPrefix(request.id) + body;
}

QByteArray encodeOk(quint64 id, const QJsonValue& value) {
  // Inserting an Undefined value into a QJsonObject leaves the key out, and decodeReply() refuses
  // a successful reply without "value". Refusing here also passes on a failure of the value
  // encoders.
  if (id > kMaxInteger || value.isUndefined()) return {};
  return lineOf(QJsonObject{{kId, qint64(id)}, {kOk, true}, {kValue, value}});
}

QByteArray encodeFailure(quint64 id, const QString& error) {
  if (id > kMaxInteger) return {};
  // QJsonObject writes its keys sorted, so a failure starts with "error" and, unlike a successful
  // reply, does not begin with idPrefix().
  return lineOf(QJsonObject{{kId, qint64(id)}, {kOk, false}, {kError, error}});
}

QJsonValue encodeValue(const ax::Value& value) {
  struct Visitor {
    QJsonValue operator()(const ax::ErrorValue& v) const {
      return QJsonObject{{kType, QStringLiteral("error")}, {kCode, v.code}};
    }
    QJsonValue operator()(const QString& v) const {
      return QJsonObject{{kType, QStringLiteral("string")}, {kValue, v}};
    }
    QJsonValue operator()(const QPointF& v) const {
      // JSON has no NaN or infinity, and Qt would write null in their place, which realOf()
      // refuses on the other side. Undefined tells the caller that the value cannot be carried.
      if (!carries(v.x()) || !carries(v.y())) return QJsonValue(QJsonValue::Undefined);
      return QJsonObject{{kType, QStringLiteral("point")}, {"x", v.x()}, {"y", v.y()}};
    }
    QJsonValue operator()(const QSizeF& v) const {
      if (!carries(v.width()) || !carries(v.height())) return QJsonValue(QJsonValue::Undefined);
      return QJsonObject{{kType, QStringLiteral("size")}, {"w", v.width()}, {"h", v.height()}};
    }
    QJsonValue operator()(const ax::UrlValue& v) const {
      return QJsonObject{{kType, QStringLiteral("url")}, {kValue, v.url}};
    }
    QJsonValue operator()(const std::vector<ax::Element>& v) const {
      const QJsonValue list = encodeElements(v);
      if (list.isUndefined()) return list;
      return QJsonObject{{kType, QStringLiteral("elements")}, {kValue, list}};
    }
  };
  return std::visit(Visitor{}, value);
}

QJsonValue encodeElements(const std::vector<ax::Element>& elements) {
  QJsonArray list;
  for (ax::Element e : elements) {
    // One id out of range fails the whole list; dropping it would give the receiver a shorter list
    // with no sign that something was missing.
    if (e > kMaxInteger) return QJsonValue(QJsonValue::Undefined);
    list.append(qint64(e));
  }
  return list;
}

QJsonValue encodeValues(const std::vector<ax::Value>& values) {
  QJsonArray list;
  for (const ax::Value& v : values) {
    const QJsonValue encoded = encodeValue(v);
    // An ErrorValue encodes normally and keeps its place in the list; only a value that cannot be
    // carried stops the encoding.
    if (encoded.isUndefined()) return encoded;
    list.append(encoded);
  }
  return list;
}

std::optional<QString> decodeHello(const QByteArray& line) {
  const std::optional<QJsonObject> object = objectOf(line);
  if (!object) return std::nullopt;
  const QJsonValue hello = object->value(kHello);
  if (!hello.isString() || hello.toString().isEmpty()) return std::nullopt;
  return hello.toString();
}

std::optional<Request> decodeRequest(const QByteArray& line) {
  const std::optional<QJsonObject> object = objectOf(line);
  if (!object) return std::nullopt;
  Request request;
  const std::optional<quint64> id = integerOf(object->value(kId));
  const QJsonValue op = object->value(kOp);
  if (!id || !op.isString()) return std::nullopt;
  request.id = *id;
  const QString opName = op.toString();
  // Returns before "el" is read, so a ping needs no element and one that is present is ignored.
  if (opName == QLatin1String("ping")) {
    request.op = Op::Ping;
    return request;
  }
  const std::optional<quint64> element = integerOf(object->value(kEl));
  if (!element) return std::nullopt;
  request.element = *element;
  if (opName == QLatin1String("children")) {
    request.op = Op::Children;
  } else if (opName == QLatin1String("attr")) {
    const QJsonValue name = object->value(kName);
    if (!name.isString()) return std::nullopt;
    request.op = Op::Attribute;
    request.names = QStringList{name.toString()};
  } else if (opName == QLatin1String("attrs")) {
    const QJsonValue names = object->value(kNames);
    if (!names.isArray()) return std::nullopt;
    request.op = Op::Attributes;
    // An empty array is accepted and gives a request with no names, just as requestBody() writes
    // one.
    for (const QJsonValue& name : names.toArray()) {
      if (!name.isString()) return std::nullopt;
      request.names.append(name.toString());
    }
  } else {
    return std::nullopt;
  }
  return request;
}

std::optional<Reply> decodeReply(const QByteArray& line) {
  const std::optional<QJsonObject> object = objectOf(line);
  if (!object) return std::nullopt;
  const std::optional<quint64> id = integerOf(object->value(kId));
  const QJsonValue ok = object->value(kOk);
  if (!id || !ok.isBool()) return std::nullopt;
  Reply reply;
  reply.id = *id;
  reply.ok = ok.toBool();
  if (reply.ok) {
    // Tests for the key, not for a useful value: "value":null is accepted and is left for the
    // value decoders to judge. A failure, by contrast, may lack "error", and its text then stays
    // empty.
    if (!object->contains(kValue)) return std::nullopt;
    reply.value = object->value(kValue);
  } else if (object->contains(kError)) {
    const QJsonValue error = object->value(kError);
    if (!error.isString()) return std::nullopt;
    reply.error = error.toString();
  }
  return reply;
}

std::optional<ax::Value> decodeValue(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject object = value.toObject();
  // A missing or non-string type reads as an empty string, matches no branch and ends in the
  // refusal at the bottom.
  const QString type = object.value(kType).toString();
  if (type == QLatin1String("error")) {
    const QJsonValue code = object.value(kCode);
    if (!code.isDouble()) return std::nullopt;
    const double d = code.toDouble();
    // Checked before the cast, as an int cannot hold every whole number a double can: -25205
    // passes, 3000000000 does not.
    if (std::floor(d) != d || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max())
      return std::nullopt;
    return ax::ErrorValue{int(d)};
  }
  if (type == QLatin1String("string") || type == QLatin1String("url")) {
    const QJsonValue text = object.value(kValue);
    if (!text.isString()) return std::nullopt;
    if (type == QLatin1String("url")) return ax::UrlValue{text.toString()};
    return text.toString();
  }
  if (type == QLatin1String("point")) {
    const std::optional<double> x = realOf(object.value("x"));
    const std::optional<double> y = realOf(object.value("y"));
    if (!x || !y) return std::nullopt;
    return QPointF(*x, *y);
  }
  if (type == QLatin1String("size")) {
    const std::optional<double> w = realOf(object.value("w"));
    const std::optional<double> h = realOf(object.value("h"));
    if (!w || !h) return std::nullopt;
    return QSizeF(*w, *h);
  }
  if (type == QLatin1String("elements")) {
    std::optional<std::vector<ax::Element>> list = decodeElements(object.value(kValue));
    if (!list) return std::nullopt;
    return std::move(*list);
  }
  return std::nullopt;
}

std::optional<std::vector<ax::Element>> decodeElements(const QJsonValue& value) {
  // A tagged object goes through decodeValue(), which calls back here with the inner value. So
  // [4,5] and {"type":"elements","value":[4,5]} give the same list, while a tagged string is
  // refused because get_if finds no list in it.
  if (value.isObject()) {
    std::optional<ax::Value> tagged = decodeValue(value);
    auto* list = tagged ? std::get_if<std::vector<ax::Element>>(&*tagged) : nullptr;
    if (!list) return std::nullopt;
    return std::move(*list);
  }
  if (!value.isArray()) return std::nullopt;
  std::vector<ax::Element> elements;
  for (const QJsonValue& item : value.toArray()) {
    const std::optional<quint64> element = integerOf(item);
    if (!element) return std::nullopt;
    elements.push_back(*element);
  }
  return elements;
}

std::optional<std::vector<ax::Value>> decodeValues(const QJsonValue& value) {
  if (!value.isArray()) return std::nullopt;
  std::vector<ax::Value> values;
  for (const QJsonValue& item : value.toArray()) {
    std::optional<ax::Value> decoded = decodeValue(item);
    // One bad item refuses the whole list, so each decoded value has the same index as its item in
    // the array.
    if (!decoded) return std::nullopt;
    values.push_back(std::move(*decoded));
  }
  return values;
}

bool LineReader::append(const char* data, qsizetype size) {
  if (overflowed_) return false;
  buffer_.append(data, size);
  // Only the part after the last complete line can grow without bound. Only the new bytes are
  // searched, so that a peer sending a long line a byte at a time costs linear work, not
  // quadratic.
  const qsizetype newline = QByteArrayView(data, size).lastIndexOf('\n');
  // With 5 bytes unended, "abc" makes 8. "ab\ncd" has its newline at index 2 and leaves 5 - 3 = 2,
  // whatever was pending before.
  unended_ = newline < 0 ? unended_ + size : size - (newline + 1);
  if (unended_ > kMaxLineBytes) overflowed_ = true;
  return !overflowed_;
}

std::optional<QByteArray> LineReader::takeLine() {
  if (overflowed_) return std::nullopt;
  // Starts where the last unsuccessful search stopped, so bytes known to hold no newline are not
  // read again.
  const qsizetype end = buffer_.indexOf('\n', scanned_);
  if (end < 0) {
    scanned_ = buffer_.size();
    return std::nullopt;
  }
  QByteArray line = buffer_.left(end);
  buffer_.remove(0, end + 1);
  // The remaining bytes have moved to the front and have not been searched yet. unended_ needs no
  // change, as it counts only bytes after the last newline.
  scanned_ = 0;
  // append() measures only the unended tail, so a long line that arrives together with its '\n'
  // gets past it: 70000 bytes and a newline in one call leave unended_ at 0. Such a line is caught
  // here, and the reader stops as it does for any overflow.
  if (line.size() > kMaxLineBytes) {
    overflowed_ = true;
    return std::nullopt;
  }
  return line;
}

// The counters describe buffer_ and must be reset with it: an old scanned_ would make takeLine()
// skip the start of the new data and miss a newline there.
void LineReader::clear() {
  buffer_.clear();
  unended_ = 0;
  scanned_ = 0;
  overflowed_ = false;
}

}  // namespace kestrelle::AxWire
