// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/atspi/atspi_reply.h"

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace kestrelle::Atspi {
namespace {

// The path has to be a real QDBusObjectPath, since a pair with a plain string in its place is
// refused below.
QVariant ref(const char* service, const char* path) {
  return QVariantList{QString::fromLatin1(service),
                      QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(path)))};
}

// One reply argument; a braced list of one list would copy the list instead.
QVariantList one(const QVariant& value) {
  QVariantList arguments;
  arguments.append(value);
  return arguments;
}

// A variant reply as plain() leaves it: a list of one.
QVariantList inVariant(const QVariant& value) {
  // For example, inVariant(42) is [[42]]: the outer list holds the arguments, the inner one is the
  // opened variant.
  return one(QVariantList{value});
}

TEST(AtspiReply, ObjectRefListsDecodeOnlyWhole) {
  const QVariantList good = one(QVariantList{ref(":1.0", "/org/a11y/atspi/accessible/12"),
                                             ref(":1.0", "/org/a11y/atspi/accessible/root")});
  // Asserted, because the next statement reaches into the result, which an empty one would not
  // allow.
  ASSERT_TRUE(decodeRefs(good));
  EXPECT_EQ(decodeRefs(good)->at(1),
            (ObjectRef{QStringLiteral(":1.0"), QStringLiteral("/org/a11y/atspi/accessible/root")}));
  // A list without entries is a valid answer, not a failure.
  EXPECT_EQ(decodeRefs(one(QVariantList{}))->size(), 0u);
  EXPECT_EQ(decodeParent(inVariant(ref(":1.7", "/a")))->service, QStringLiteral(":1.7"));

  const QVariantList bad[] = {
      {},                                                        // nothing
      {QStringLiteral("a(so)")},                                 // a string
      one(QVariantList{ref(":1.0", "/a"), QVariantList{1, 2}}),  // one damaged ref spoils all
      one(one(QVariantList{QString(), QVariant::fromValue(QDBusObjectPath("/a"))})),
      one(one(QVariantList{QStringLiteral(":1.0"), QStringLiteral("/a")})),  // no path type
      one(QVariantList(kMaxElements + 1, ref(":1.0", "/a"))),                // absurdly many
  };
  for (const QVariantList& reply : bad)
    EXPECT_FALSE(decodeRefs(reply)) << describe(reply).toStdString();
  // Ten thousand buttons still decode; the client refuses a dock of that many itself.
  ASSERT_TRUE(decodeRefs(one(QVariantList(10000, ref(":1.0", "/a")))));
  // So kMaxElements cannot be set below 10000 without failing here.
  EXPECT_EQ(decodeRefs(one(QVariantList(10000, ref(":1.0", "/a"))))->size(), 10000u);
}

TEST(AtspiReply, StatesExtentsNamesAndAddresses) {
  // The states come as two 32-bit words, and bit 25 of the first is the one that counts.
  EXPECT_EQ(decodeShowing(one(QVariantList{uint(1) << 25, uint(0)})), true);
  // Neither the neighbouring bit nor bit 25 of the second word counts. Comparing with false asks
  // for a decoded "not showing", while EXPECT_FALSE in the next lines asks for no answer.
  EXPECT_EQ(decodeShowing(one(QVariantList{uint(1) << 24, uint(1) << 25})), false);
  EXPECT_FALSE(decodeShowing(one(QVariantList{1 << 25, 0})));  // int, not uint
  EXPECT_FALSE(decodeShowing(one(QVariantList{})));

  EXPECT_EQ(decodeExtents(one(QVariantList{514, 808, 64, 92})), QRect(514, 808, 64, 92));
  // -2147483647 - 1 spells the smallest int, because 2147483648 itself does not fit an int before
  // the minus is applied.
  const QVariantList badExtents[] = {
      one(QVariantList{-2147483647 - 1, -2147483647 - 1, 64, 92}),  // the overview's hidden copies
      one(QVariantList{0, 0, 0, 92}),                               // no size
      one(QVariantList{0, 0, 64, -5}),
      one(QVariantList{0, 40000, 64, 92}),
      one(QVariantList{0, 0, 64}),
      one(QVariantList{0.5, 0, 64, 92}),
  };
  for (const QVariantList& reply : badExtents) EXPECT_FALSE(decodeExtents(reply));

  EXPECT_EQ(decodeName(inVariant(QStringLiteral("Text Editor"))), QStringLiteral("Text Editor"));
  // An empty name is still a name, whereas an empty address is refused below.
  EXPECT_EQ(decodeName(inVariant(QString())), QString());
  // The byte 0xff is never valid UTF-8, so fromUtf8() puts a replacement character in its place.
  EXPECT_FALSE(decodeName(inVariant(QString::fromUtf8("bad \xff name"))));
  EXPECT_FALSE(decodeName(inVariant(QString(kMaxNameLength + 1, QLatin1Char('x')))));
  EXPECT_FALSE(decodeName(inVariant(42)));
  EXPECT_FALSE(decodeName({QStringLiteral("not in a variant")}));

  EXPECT_EQ(decodeAddress({QStringLiteral("unix:path=/run/a11y")}),
            QStringLiteral("unix:path=/run/a11y"));
  EXPECT_FALSE(decodeAddress({QString()}));
}

// The bus's launcher gone, GetAddress is answered by the session bus with an error whose one
// argument is its text: that text was once taken for the address and connected to.
TEST(AtspiReply, AnAddressIsOnlyWhatReadsAsOneAndNeverAnErrorsText) {
  const char* const addresses[] = {
      "unix:path=/run/user/1000/at-spi/bus_0,guid=8a1f0e0f6e2c4a7e9f0b1c2d3e4f5a6b",
      "unix:abstract=/tmp/dbus-Xa1b2C3d4,guid=00112233445566778899aabbccddeeff",
      "unix:path=/tmp/a%20b;tcp:host=localhost,port=4711",
  };
  for (const char* address : addresses)
    EXPECT_EQ(decodeAddress({QString::fromLatin1(address)}), QString::fromLatin1(address));
  const char* const notAddresses[] = {
      "Name \"org.a11y.Bus\" does not exist",
      "The name org.a11y.Bus was not provided by any .service files",
      "unix",
      "unix:path=",
      ":path=/run/a11y",
      "unix:path=/run/a11y,",
  };
  for (const char* text : notAddresses)
    EXPECT_FALSE(decodeAddress({QString::fromLatin1(text)})) << text;

  // An error reply is no value, whatever its text says: even one that reads as an address.
  const QDBusMessage error =
      QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
                                QStringLiteral("unix:path=/run/user/1000/at-spi/bus_0"));
  EXPECT_FALSE(decodeAddress(error));
  EXPECT_FALSE(valuesOf(error));
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
      QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
  const QDBusMessage reply =
      call.createReply(QVariantList{QStringLiteral("unix:path=/run/user/1000/at-spi/bus_0")});
  EXPECT_EQ(decodeAddress(reply), QStringLiteral("unix:path=/run/user/1000/at-spi/bus_0"));
  const QDBusMessage extentsError = call.createErrorReply(
      QStringLiteral("org.freedesktop.DBus.Error.NoReply"), QStringLiteral("1 2 3 4"));
  EXPECT_FALSE(valuesOf(extentsError));
}

TEST(AtspiReply, PlainUnwrapsVariantsAndStopsAtDepthAndSize) {
  const QVariant wrapped = QVariant::fromValue(QDBusVariant(QStringLiteral("Trash")));
  EXPECT_EQ(decodeName(plain(QVariantList{wrapped})), QStringLiteral("Trash"));
  QVariant deep = 1;
  // Ends with the number inside ten nested lists.
  for (int i = 0; i < 10; ++i) deep = QVariantList{deep};
  EXPECT_FALSE(plain(deep).isValid());
  // The explicit QVariant picks the overload for a single value, which reports failure as an
  // invalid QVariant.
  EXPECT_FALSE(plain(QVariant(QVariantList(kMaxElements + 5, 1))).isValid());
}

}  // namespace
}  // namespace kestrelle::Atspi
