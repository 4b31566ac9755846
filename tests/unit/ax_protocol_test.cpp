// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "axwire/ax_protocol.h"

using namespace kestrelle;
using namespace kestrelle::AxWire;

namespace {

// Exercises the line-based JSON wire format purely in memory, with no socket involved. Valid
// requests, hellos, replies and values must come back unchanged from a round trip, while malformed
// text must make the decoder return nothing. A reply is decoded in two stages, first the envelope
// and then the value inside it, and the tests break each stage separately. LineReader comes last:
// it cuts a stream of bytes into the lines that the decoders take. The helper here removes the
// newline that ends an encoded request, which leaves the bare form that LineReader hands out.
QByteArray withoutNewline(QByteArray line) {
  EXPECT_TRUE(line.endsWith('\n'));
  line.chop(1);
  return line;
}

}  // namespace

TEST(AxWire, EveryValueKindSurvivesARoundTrip) {
  const std::vector<ax::Value> values = {
      ax::ErrorValue{kErrorNoValue},
      QString::fromUtf8("Caf\xc3\xa9 \"quoted\"\nnewline"),
      QPointF(345.124, -0.5),
      QSizeF(48, 58.896),
      ax::UrlValue{"file:///Applications/Visual%20Studio%20Code.app/"},
      std::vector<ax::Element>{0, 1, kMaxInteger},
  };
  // kMaxInteger serves both as the reply id and as an element, so the upper bound itself has to
  // pass exactly. The string holds a raw newline, which must be escaped for the count below to be
  // 1.
  const QByteArray line = encodeOk(kMaxInteger, encodeValues(values));
  // One line per message, whatever the strings hold.
  EXPECT_EQ(line.count('\n'), 1);
  const std::optional<Reply> reply = decodeReply(line);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->id, kMaxInteger);
  EXPECT_TRUE(reply->ok);
  EXPECT_EQ(decodeValues(reply->value), values);
}

TEST(AxWire, RequestsAndHelloRoundTrip) {
  const std::vector<Request> requests = {
      {1, Op::Children, 42, {}},
      {2, Op::Attribute, 7, {"AXRole"}},
      {3, Op::Attributes, 7, {"AXTitle", "AXSubrole", "AXPosition", "AXSize", "AXURL"}},
      {4, Op::Attributes, 7, {}},
      {5, Op::Ping, 0, {}},
      // Names that need escaping in JSON, and names beyond ASCII.
      {6,
       Op::Attributes,
       7,
       {"quote\"", "back\\slash", "new\nline\t", QString(QChar(1)), "é 🙂"}},
      {7, Op::Attribute, kMaxInteger, {"\"\\/"}},
  };
  // The encoded line goes in with its newline still attached, so decodeRequest has to accept a
  // terminated line too.
  for (const Request& request : requests) {
    EXPECT_EQ(decodeRequest(encodeRequest(request)), request) << encodeRequest(request).data();
  }
  EXPECT_EQ(decodeHello(encodeHello("org.kestrelle.Kestrelle")), "org.kestrelle.Kestrelle");
  // Nothing that could not be read back exactly is ever written.
  EXPECT_TRUE(encodeRequest({kMaxInteger + 1, Op::Ping, 0, {}}).isEmpty());
  // An unencodable request yields an empty byte array. Here the element is one past the limit; in
  // the next line Op::Attribute carries two names where it takes exactly one.
  EXPECT_TRUE(encodeRequest({1, Op::Children, kMaxInteger + 1, {}}).isEmpty());
  EXPECT_TRUE(encodeRequest({1, Op::Attribute, 1, {"a", "b"}}).isEmpty());
  // JSON has no infinity, so the encoder returns Undefined for the whole point.
  EXPECT_TRUE(encodeValue(QPointF(qInf(), 0)).isUndefined());
}

TEST(AxWire, MalformedRepliesAreRefused) {
  // This is valid JSON apart from its size: the string alone fills kMaxLineBytes and the envelope
  // around it goes over. decodeReply must therefore check the length itself and not rely on
  // LineReader.
  const QByteArray tooLong =
      "{\"id\":1,\"ok\":true,\"value\":\"" + QByteArray(kMaxLineBytes, 'x') + "\"}";
  // The large id is refused because a double would silently round 9007199254740993 to
  // 9007199254740992, and the reply would then match a different request.
  const char* const envelopes[] = {
      "",
      "not json",
      "[1,2,3]",
      "\"just a string\"",
      "{\"ok\":true,\"value\":null}",                          // no id
      "{\"id\":\"1\",\"ok\":true,\"value\":null}",             // id of the wrong type
      "{\"id\":1.5,\"ok\":true,\"value\":null}",               // not an integer
      "{\"id\":-1,\"ok\":true,\"value\":null}",                // negative
      "{\"id\":9007199254740993,\"ok\":true,\"value\":null}",  // beyond exact integers
      "{\"id\":1,\"value\":null}",                             // no ok
      "{\"id\":1,\"ok\":\"yes\",\"value\":null}",              // ok of the wrong type
      "{\"id\":1,\"ok\":true}",                                // ok without a value
      "{\"id\":1,\"ok\":false,\"error\":5}",                   // error of the wrong type
      "{\"id\":1,\"ok\":true,\"value\":null",                  // truncated
  };
  for (const char* text : envelopes) EXPECT_FALSE(decodeReply(text)) << text;
  EXPECT_FALSE(decodeReply(tooLong));

  // Well-formed envelopes whose values are not what a request asked for.
  const char* const values[] = {
      "null",
      "42",
      "{}",
      "{\"type\":\"banana\"}",
      "{\"type\":\"string\"}",
      "{\"type\":\"string\",\"value\":3}",
      "{\"type\":\"point\",\"x\":1}",
      "{\"type\":\"point\",\"x\":\"1\",\"y\":2}",
      "{\"type\":\"size\",\"w\":1,\"h\":null}",
      "{\"type\":\"url\",\"value\":[]}",
      "{\"type\":\"error\",\"code\":1.5}",
      "{\"type\":\"error\",\"code\":1e12}",
      "{\"type\":\"elements\",\"value\":[1,\"2\"]}",
      "{\"type\":\"elements\",\"value\":[-1]}",
  };
  for (const char* text : values) {
    const QByteArray line = QByteArray("{\"id\":1,\"ok\":true,\"value\":") + text + "}";
    const std::optional<Reply> reply = decodeReply(line);
    // The envelope must pass so that only the value can be at fault. An explicit null counts as a
    // value here, unlike a missing one, because a successful ping is answered with null.
    ASSERT_TRUE(reply) << text;
    EXPECT_FALSE(decodeValue(reply->value)) << text;
    // One bad slot spoils the whole list of values.
    EXPECT_FALSE(decodeValues(QJsonArray{encodeValue(QString("fine")), reply->value})) << text;
  }
  // One fractional number spoils the whole list. The next line passes a correctly tagged string,
  // so the type tag has to be checked as well.
  EXPECT_FALSE(decodeElements(QJsonArray{1, 2.5}));
  EXPECT_FALSE(decodeElements(QJsonObject{{"type", "string"}, {"value", "x"}}));
}

TEST(AxWire, RefusalIsAWellFormedFailure) {
  // A refusal decodes successfully and keeps its id, so a client can match it to the request and
  // tell it from an unreadable reply.
  const std::optional<Reply> reply = decodeReply(encodeFailure(9, "not trusted"));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->id, 9u);
  EXPECT_FALSE(reply->ok);
  EXPECT_EQ(reply->error, "not trusted");
}

TEST(AxWire, MalformedRequestsAndHellosAreRefused) {
  const char* const lines[] = {
      "{\"id\":1,\"op\":\"children\"}",                      // no element
      "{\"id\":1,\"op\":\"children\",\"el\":\"5\"}",         // element of the wrong type
      "{\"id\":1,\"op\":\"attr\",\"el\":5}",                 // no name
      "{\"id\":1,\"op\":\"attrs\",\"el\":5,\"names\":[1]}",  // names not strings
      "{\"id\":1,\"op\":\"attrs\",\"el\":5,\"names\":\"AXRole\"}",
      "{\"id\":1,\"op\":\"delete\",\"el\":5}",
      "{\"op\":\"ping\"}",
  };
  for (const char* text : lines) EXPECT_FALSE(decodeRequest(text)) << text;
  EXPECT_FALSE(decodeHello("{\"hello\":\"\"}"));
  EXPECT_FALSE(decodeHello("{\"hello\":7}"));
  // The newline is removed first so that it cannot be the reason for the refusal: a valid request
  // is simply not a hello.
  EXPECT_FALSE(decodeHello(withoutNewline(encodeRequest({1, Op::Ping, 0, {}}))));
}

TEST(AxWire, LineReaderSplitsChunksAndCapsLineLength) {
  LineReader reader;
  // The chunks split messages at arbitrary points. The first has no newline, so nothing can be
  // taken yet; the second completes that line, adds a whole one and leaves the start of a third
  // pending.
  ASSERT_TRUE(reader.append(QByteArray("{\"a\"")));
  EXPECT_FALSE(reader.takeLine());
  ASSERT_TRUE(reader.append(QByteArray(":1}\n{\"b\":2}\n{\"c")));
  EXPECT_EQ(reader.takeLine(), QByteArray("{\"a\":1}"));
  EXPECT_EQ(reader.takeLine(), QByteArray("{\"b\":2}"));
  EXPECT_FALSE(reader.takeLine());
  EXPECT_TRUE(reader.hasPendingBytes());

  // A peer that never ends its line cannot make the reader grow without bound.
  LineReader flood;
  const QByteArray chunk(4096, 'x');
  bool accepted = true;
  // Twenty chunks make 81,920 bytes without a newline, so the cap has to trip inside the loop,
  // which stops at the first refused append.
  for (int i = 0; i < 20 && accepted; ++i) accepted = flood.append(chunk);
  EXPECT_FALSE(accepted);
  EXPECT_TRUE(flood.overflowed());
  EXPECT_FALSE(flood.takeLine());
  // Clearing ends the overflow and discards the flood, so the next line comes out as "ok" with no
  // leftover x in front.
  flood.clear();
  ASSERT_TRUE(flood.append(QByteArray("ok\n")));
  EXPECT_EQ(flood.takeLine(), QByteArray("ok"));
}
