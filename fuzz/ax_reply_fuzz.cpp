// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The client's side of the Dock's socket: whatever bytes a Dock (or anything that took its socket)
// sends are split into lines as the client splits them, and each line goes through the reply
// decoder and the value decoder of every kind of request. Nothing may crash, and whatever decodes
// must read back the same after the client's own encoding.

#include <QJsonValue>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "axwire/ax_protocol.h"

using namespace kestrelle;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// The lines a reader yields from `bytes` fed in pieces of `piece` bytes; absent on overflow.
std::optional<std::vector<QByteArray>> linesOf(const QByteArray& bytes, qsizetype piece) {
  AxWire::LineReader reader;
  std::vector<QByteArray> lines;
  for (qsizetype at = 0; at < bytes.size(); at += piece) {
    if (!reader.append(bytes.mid(at, piece))) return std::nullopt;
    while (std::optional<QByteArray> line = reader.takeLine()) lines.push_back(*line);
    if (reader.overflowed()) return std::nullopt;
  }
  return lines;
}

// Through the wire text and back, as a reply would carry it.
std::optional<QJsonValue> carried(const QJsonValue& value) {
  const std::optional<AxWire::Reply> reply = AxWire::decodeReply(AxWire::encodeOk(1, value));
  if (!reply) return std::nullopt;
  return reply->value;
}

void decodeEveryWay(const QJsonValue& value) {
  if (const std::optional<ax::Value> v = AxWire::decodeValue(value)) {
    const QJsonValue encoded = AxWire::encodeValue(*v);
    check(!encoded.isUndefined());
    const std::optional<QJsonValue> back = carried(encoded);
    check(back.has_value());
    check(AxWire::decodeValue(*back) == v);
  }
  if (const std::optional<std::vector<ax::Element>> e = AxWire::decodeElements(value)) {
    const std::optional<QJsonValue> back = carried(AxWire::encodeElements(*e));
    check(back.has_value());
    check(AxWire::decodeElements(*back) == e);
  }
  if (const std::optional<std::vector<ax::Value>> vs = AxWire::decodeValues(value)) {
    const std::optional<QJsonValue> back = carried(AxWire::encodeValues(*vs));
    check(back.has_value());
    check(AxWire::decodeValues(*back) == vs);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const std::optional<std::vector<QByteArray>> whole = linesOf(bytes, bytes.size() + 1);
  // However the stream is cut into reads, the same lines come out.
  const std::optional<std::vector<QByteArray>> pieces = linesOf(bytes, qsizetype(size % 7) + 1);
  if (whole && pieces) check(*whole == *pieces);
  if (!whole) return 0;
  for (const QByteArray& line : *whole) {
    check(!line.contains('\n'));
    const std::optional<AxWire::Reply> reply = AxWire::decodeReply(line);
    if (!reply) continue;
    check(reply->id <= AxWire::kMaxInteger);
    if (reply->ok) decodeEveryWay(reply->value);
  }
  return 0;
}
