// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <gtest/gtest.h>

#include "dock/item_key.h"
#include "settings/string_order.h"

using namespace kestrelle;

// Checks how a URL or bare path becomes one standard path, and how key strings are put in order.
// The first test runs a table of inputs through standardizedPath, where a null path means no
// result is expected. The second probes scalarLess with pairs, often in both directions, since a
// strict order must also say no the other way round.
TEST(StandardizedPath, AwkwardUrls) {
  struct Case {
    const char* url;
    const char* path;  // null: no path
  };
  // Parent steps stop at the root: in /Applications/../../../Mail.app the first ".." removes
  // Applications and the other two change nothing, which leaves /Mail.app.
  const Case cases[] = {
      {"file:///Applications/Safari.app/", "/Applications/Safari.app"},
      {"file:///Applications/Safari.app//", "/Applications/Safari.app"},
      {"file:///Applications/Mail.app", "/Applications/Mail.app"},
      {"file:///Applications/Visual%20Studio%20Code.app/", "/Applications/Visual Studio Code.app"},
      {"file:///Applications/Caf%C3%A9.app/", "/Applications/Caf\u00e9.app"},
      {"file:///Applications/Utilities/../Mail.app/", "/Applications/Mail.app"},
      {"file:///Applications/./Mail.app", "/Applications/Mail.app"},
      {"file://localhost/Applications/Mail.app/", "/Applications/Mail.app"},
      {"file:///Applications/AC%2FDC.app", "/Applications/AC/DC.app"},
      {"file:///", "/"},
      {"file:///../../x", "/x"},
      {"file:///..", "/"},
      {"file:///../", "/"},
      {"file:///Applications/../../../Mail.app/", "/Mail.app"},
      {"file:///..x/Mail.app", "/..x/Mail.app"},
      {"/Applications/Mail.app/", "/Applications/Mail.app"},
      {"file:///Applications/Bad%zz.app", nullptr},
      {"file://[::1/x", nullptr},
      {"file://", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<QString> path = standardizedPath(QString::fromUtf8(c.url));
    if (c.path) {
      EXPECT_EQ(path, QString::fromUtf8(c.path)) << c.url;
    } else {
      EXPECT_FALSE(path) << c.url << " -> " << path.value_or("").toStdString();
    }
  }
}

TEST(ScalarLess, OrdersByScalarValueAfterNormalisation) {
  const QString eAcute = QString::fromUtf8("title:\u00e9");
  const QString eCombining = QString::fromUtf8("title:e\u0301");
  const QString emoji = QString::fromUtf8("title:\U0001F600");
  const QString replacement = QString::fromUtf8("title:\uFFFD");

  EXPECT_TRUE(scalarLess("A", "b"));
  EXPECT_FALSE(scalarLess("b", "A"));
  EXPECT_FALSE(scalarLess("a", "a"));
  EXPECT_TRUE(scalarLess("title:", "title:A"));
  EXPECT_TRUE(scalarLess("/Applications/Z.app", "title:A"));
  // Canonically equal spellings are one key as far as order goes.
  EXPECT_FALSE(scalarLess(eAcute, eCombining));
  EXPECT_FALSE(scalarLess(eCombining, eAcute));
  // This pins composition before comparing: unnormalised, "e" (U+0065) would sort before "f"
  // (U+0066), but the composed U+00E9 sorts after it.
  EXPECT_TRUE(scalarLess(QString::fromUtf8("title:f"), eCombining));
  // A character beyond the basic plane sorts after U+FFFD, unlike UTF-16 code units.
  EXPECT_TRUE(scalarLess(replacement, emoji));
  // In UTF-16 the emoji starts with the surrogate 0xD83D, below 0xFFFD, so comparing code units
  // would give the opposite answer.
  EXPECT_FALSE(scalarLess(emoji, replacement));
}
