// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The Dock's side of its socket: a client's bytes are split into lines as the Dock splits them,
// and each line is read as a hello and answered as a request from a small Dock's tree, for a
// trusted and for an untrusted client. Nothing may crash, every request gets exactly one
// reply line with its own id that the client can read, and a line that is not a request gets none.

#include <QRectF>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ax_tree.h"
#include "axwire/ax_protocol.h"

using namespace kestrelle;
using namespace kestrelle::simdock;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// A Dock of a few items; generation 1 and pid 4242 give fixed ids that seeds can name.
const AxTree& tree() {
  static const AxTree dock = [] {
    AxTree t(4242, 1);
    t.setItems({
        {"Finder",
         "AXApplicationDockItem",
         QStringLiteral("file:///System/Library/CoreServices/Finder.app/"),
         {500, 841, 48, 59}},
        {"Mail",
         "AXApplicationDockItem",
         QStringLiteral("file:///Applications/Mail.app/"),
         {549, 841, 48, 59}},
        {"", "AXSpacerDockItem", std::nullopt, {598, 841, 24, 59}},
        {"", "AXSeparatorDockItem", std::nullopt, {623, 841, 12, 59}},
        {"Trash", "AXTrashDockItem", std::nullopt, {636, 841, 48, 59}},
    });
    return t;
  }();
  return dock;
}

void answerLine(const QByteArray& line) {
  const std::optional<AxWire::Request> request = AxWire::decodeRequest(line);
  if (request) {
    // What the Dock understood, the client's encoder says the same way.
    check(AxWire::decodeRequest(AxWire::encodeRequest(*request)) == request);
  }
  for (bool trusted : {true, false}) {
    const QByteArray answer = tree().answer(line, trusted);
    check(answer.isEmpty() == !request.has_value());
    if (answer.isEmpty()) continue;
    check(answer.endsWith('\n') && answer.count('\n') == 1);
    check(answer.size() - 1 <= AxWire::kMaxLineBytes);
    const std::optional<AxWire::Reply> reply = AxWire::decodeReply(answer);
    check(reply.has_value());
    check(reply->id == request->id);
    if (!trusted) check(!reply->ok);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  AxWire::LineReader reader;
  // Read as the socket would deliver it: in pieces whose size the input decides. Every line is
  // tried as a hello and as a request, so that a fuzzed hello does not hide the requests.
  const qsizetype piece = qsizetype(size % 13) + 1;
  for (std::size_t at = 0; at < size; at += std::size_t(piece)) {
    const qsizetype n = std::min<qsizetype>(piece, qsizetype(size - at));
    if (!reader.append(reinterpret_cast<const char*>(data + at), n)) return 0;
    while (std::optional<QByteArray> line = reader.takeLine()) {
      if (const std::optional<QString> bundleId = AxWire::decodeHello(*line))
        check(!bundleId->isEmpty());
      answerLine(*line);
    }
    if (reader.overflowed()) return 0;
  }
  return 0;
}
