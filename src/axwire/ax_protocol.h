// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "dock/accessibility.h"

// The wire format between an accessibility client and the simulated Dock: one compact JSON
// object per line, each line ending in '\n'.
//
//   client hello   {"hello":"org.kestrelle.Kestrelle"}
//   requests       {"id":7,"op":"children","el":E}
//                  {"id":8,"op":"attr","el":E,"name":"AXRole"}
//                  {"id":9,"op":"attrs","el":E,"names":["AXTitle","AXSize"]}
//                  {"id":10,"op":"ping"}
//   replies        {"id":7,"ok":true,"value":...}   {"id":7,"ok":false,"error":"..."}
//
// Values are tagged objects: {"type":"error","code":-25205}, {"type":"string","value":"..."},
// {"type":"point","x":1,"y":2}, {"type":"size","w":3,"h":4}, {"type":"url","value":"..."},
// {"type":"elements","value":[E,...]}. Element ids and request ids are integers below 2^53, so a
// JSON number carries them exactly. Every decoder is strict: anything of the wrong shape is
// refused as a whole rather than guessed at.
namespace kestrelle::AxWire {

// No line may be longer than this (without its '\n'); a peer that sends more is cut off.
inline constexpr qsizetype kMaxLineBytes = 64 * 1024;
// The largest integer a JSON number carries exactly.
inline constexpr quint64 kMaxInteger = (quint64(1) << 53) - 1;

// Accessibility error codes carried in error markers.
inline constexpr int kErrorAttributeUnsupported = -25205;
inline constexpr int kErrorNoValue = -25212;

enum class Op { Children, Attribute, Attributes, Ping };

struct Request {
  quint64 id = 0;
  Op op = Op::Ping;
  ax::Element element = 0;  // unused by Ping
  QStringList names;        // exactly one for Attribute; any number for Attributes
  bool operator==(const Request&) const = default;
};

// The envelope of a reply; `value` is still undecoded.
struct Reply {
  quint64 id = 0;
  bool ok = false;
  QJsonValue value;
  QString error;
};

// Encoders return one line including its '\n', or an empty array when the input cannot be
// carried (an id or element beyond kMaxInteger, a point that is not finite).
QByteArray encodeHello(const QString& bundleId);
QByteArray encodeRequest(const Request& request);
// A request's line is idPrefix(id) + requestBody(request). A successful reply starts with the
// same idPrefix (its keys are written in order), so a client can tell an answer that repeats an
// earlier one byte for byte after the id without decoding it again.
QByteArray idPrefix(quint64 id);
QByteArray requestBody(const Request& request);  // empty when the request cannot be carried
QByteArray encodeOk(quint64 id, const QJsonValue& value);
QByteArray encodeFailure(quint64 id, const QString& error);

QJsonValue encodeValue(const ax::Value& value);
QJsonValue encodeElements(const std::vector<ax::Element>& elements);
QJsonValue encodeValues(const std::vector<ax::Value>& values);

// Decoders take one line with or without its '\n'.
std::optional<QString> decodeHello(const QByteArray& line);
std::optional<Request> decodeRequest(const QByteArray& line);
std::optional<Reply> decodeReply(const QByteArray& line);

std::optional<ax::Value> decodeValue(const QJsonValue& value);
// A bare list of elements, or a value of type "elements".
std::optional<std::vector<ax::Element>> decodeElements(const QJsonValue& value);
std::optional<std::vector<ax::Value>> decodeValues(const QJsonValue& value);

// Splits a byte stream into lines, refusing to hold a line longer than kMaxLineBytes.
class LineReader {
 public:
  // False once the stream overflowed; the reader then stays unusable until clear().
  bool append(const char* data, qsizetype size);
  bool append(const QByteArray& bytes) { return append(bytes.constData(), bytes.size()); }
  // The next complete line without its '\n'.
  std::optional<QByteArray> takeLine();
  bool overflowed() const { return overflowed_; }
  bool hasPendingBytes() const { return !buffer_.isEmpty(); }
  void clear();

 private:
  QByteArray buffer_;
  qsizetype scanned_ = 0;  // bytes of buffer_ already known to hold no '\n'
  qsizetype unended_ = 0;  // bytes after the last '\n' in buffer_
  bool overflowed_ = false;
};

}  // namespace kestrelle::AxWire
