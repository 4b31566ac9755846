// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <gtest/gtest.h>

#include <QDBusVariant>
#include <limits>

#include "platform/plank/plank_reply.h"

using namespace kestrelle::Plank;

// The outer braces are the reply's argument list, so `{two}` is one argument that holds a list,
// while `{two, two}` is two arguments and is refused.
TEST(PlankReply, UriListsOnlyAsAStringListOfSaneSize) {
  const QStringList two = {"file:///usr/share/applications/firefox.desktop", "docklet://clock"};
  EXPECT_EQ(decodeUris({two}), two);
  // One argument holding an empty list decodes to an empty list; no argument at all, the first
  // entry of `wrong`, decodes to nothing.
  EXPECT_EQ(decodeUris({QStringList{}}), QStringList{});

  QStringList many;
  for (int i = 0; i < 10000; ++i) many << QStringLiteral("file:///a/%1.desktop").arg(i);
  // Exactly kMaxItems entries pass. One more refuses the whole reply instead of cutting it short,
  // so a caller can't mistake part of a list for all of it.
  QStringList atCap = many.mid(0, kMaxItems);
  EXPECT_EQ(decodeUris({atCap}), atCap);
  EXPECT_FALSE(decodeUris({many}));
  EXPECT_FALSE(decodeUris({many.mid(0, kMaxItems + 1)}));

  // One bad entry spoils the list: the empty string refuses the valid URI beside it. A string list
  // inside a QDBusVariant is not unwrapped either.
  const QVariantList wrong[] = {
      {},
      {two, two},
      {QVariant(QStringLiteral("file:///a.desktop"))},
      {QVariant(42)},
      {QVariant(QVariantList{QStringLiteral("file:///a.desktop")})},
      {QVariant::fromValue(QDBusVariant(two))},
      {QStringList{"file:///a.desktop", ""}},
      {QStringList{QString(kMaxUriLength + 1, 'a')}},
  };
  for (const QVariantList& args : wrong)
    EXPECT_FALSE(decodeUris(args)) << describe(args).toStdString();
}

TEST(PlankReply, HoverPositions) {
  struct Row {
    QVariantList args;
    std::optional<Hover> hover;
  };
  // The smallest int is written as `-big - 1` below, which stays within range. Its absolute value
  // doesn't fit an int, so a range check that negates it would overflow.
  const int big = std::numeric_limits<int>::max();
  // Types must match exactly: 630 passes as an int but not as a qint64, uint, double or string,
  // though QVariant could convert each of them. Likewise 1 does not stand for true.
  const Row rows[] = {
      {{630, 834, 3, true}, Hover{true, 630, 834, Edge::Bottom}},
      {{66, 360, 0, true}, Hover{true, 66, 360, Edge::Left}},
      {{-1374, -20, 1, true}, Hover{true, -1374, -20, Edge::Right}},
      {{kMaxCoordinate, -kMaxCoordinate, 2, true},
       Hover{true, kMaxCoordinate, -kMaxCoordinate, Edge::Top}},
      // Plank's answer for an item it does not know: whatever the numbers, not found.
      {{big, -big, 99, false}, Hover{}},
      // Off any screen, an unknown edge, the wrong count or types.
      {{kMaxCoordinate + 1, 834, 3, true}, std::nullopt},
      {{630, -big - 1, 3, true}, std::nullopt},
      {{630, 834, 4, true}, std::nullopt},
      {{630, 834, -1, true}, std::nullopt},
      {{630, 834, 3}, std::nullopt},
      {{630, 834, 3, true, true}, std::nullopt},
      {{630.0, 834.0, 3, true}, std::nullopt},
      {{std::numeric_limits<double>::quiet_NaN(), 834, 3, true}, std::nullopt},
      {{std::numeric_limits<double>::infinity(), 834, 3, true}, std::nullopt},
      {{qint64(630), 834, 3, true}, std::nullopt},
      {{uint(630), 834, 3, true}, std::nullopt},
      {{QStringLiteral("630"), 834, 3, true}, std::nullopt},
      {{630, 834, 3, 1}, std::nullopt},
      {{630, 834, QStringLiteral("bottom"), true}, std::nullopt},
      {{QVariant::fromValue(QDBusVariant(630)), 834, 3, true}, std::nullopt},
      {{QVariant(), 834, 3, true}, std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(decodeHover(row.args), row.hover) << describe(row.args).toStdString();
  }
}

TEST(PlankReply, CountsAndFlags) {
  EXPECT_EQ(decodeCount({6}), 6);
  // A count of 0 is an answer, distinct from the empty optional that a refused reply gives.
  EXPECT_EQ(decodeCount({0}), 0);
  EXPECT_FALSE(decodeCount({-1}));
  EXPECT_FALSE(decodeCount({10000}));
  EXPECT_FALSE(decodeCount({6.0}));
  EXPECT_FALSE(decodeCount({}));
  EXPECT_EQ(decodeFlag({true}), true);
  // Compared with EXPECT_EQ because EXPECT_FALSE on an optional asks whether it is empty; here it
  // must hold a value, and that value is false.
  EXPECT_EQ(decodeFlag({false}), false);
  EXPECT_FALSE(decodeFlag({1}));
  EXPECT_FALSE(decodeFlag({true, true}));
}

TEST(PlankReply, EdgeNamesAsTheSettingsSpellThem) {
  EXPECT_EQ(edgeFromName("bottom"), Edge::Bottom);
  EXPECT_EQ(edgeFromName("left"), Edge::Left);
  EXPECT_EQ(edgeFromName("right"), Edge::Right);
  EXPECT_EQ(edgeFromName("top"), Edge::Top);
  EXPECT_FALSE(edgeFromName("Bottom"));
  EXPECT_FALSE(edgeFromName(""));
}
