// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <gtest/gtest.h>

#include "platform/trust.h"
#include "settings/paths.h"
#include "temp_env.h"

using namespace kestrelle;

namespace {
// Checks that trust follows a list of bundle identifiers kept under one key of a preferences
// domain. setTrusted edits that list and isProcessTrusted looks an identifier up in it. The tests
// also read and write the domain file directly through TempEnv, so the stored record is checked
// apart from what Trust reports.
const QString kPrivacy = QString::fromLatin1(kPrivacyDomain);
const QString kKey = QString::fromLatin1(kPrivacyAccessibilityKey);
}  // namespace

TEST(Trust, GrantAndRevokeEditTheRecordInPlace) {
  TempEnv env;
  env.writeDomainFile(
      kPrivacy, QVariantMap{{kKey, QVariantList{"com.example.first"}}, {"other", qlonglong(3)}});
  EXPECT_FALSE(Trust::isProcessTrusted());

  Trust::setTrusted(kBundleIdentifier, true);
  // Granting a second time must not add a second entry; the exact list comparison below would show
  // it.
  Trust::setTrusted(kBundleIdentifier, true);
  EXPECT_TRUE(Trust::isProcessTrusted());
  EXPECT_TRUE(Trust::isProcessTrusted("com.example.first"));
  const QVariantMap granted = env.readDomainFile(kPrivacy).toMap();
  EXPECT_EQ(granted[kKey], (QVariantList{"com.example.first", kBundleIdentifier}));
  EXPECT_EQ(granted["other"], qlonglong(3));

  Trust::setTrusted(kBundleIdentifier, false);
  EXPECT_FALSE(Trust::isProcessTrusted());
  EXPECT_EQ(env.readDomainFile(kPrivacy).toMap()[kKey], QVariantList{"com.example.first"});
  // Matching is exact.
  EXPECT_FALSE(Trust::isProcessTrusted("com.example.First"));
  EXPECT_FALSE(Trust::isProcessTrusted(""));
}

TEST(Trust, SeesChangesWrittenByAnotherProcess) {
  TempEnv env;
  // Asking before the file exists matters: an answer remembered from this call would make the next
  // one wrong.
  EXPECT_FALSE(Trust::isProcessTrusted());
  env.writeDomainFile(kPrivacy, QVariantMap{{kKey, QVariantList{kBundleIdentifier}}});
  EXPECT_TRUE(Trust::isProcessTrusted());
}

TEST(Trust, DamagedRecordTrustsNobodyAndCanBeRepaired) {
  // A record of the wrong type counts for nothing as a whole, so even a list that names the
  // identifier grants no trust if it also holds a number.
  const std::vector<QVariant> damaged = {
      QVariant("org.kestrelle.Kestrelle"),                              // not a list
      QVariant(QVariantList{"org.kestrelle.Kestrelle", qlonglong(1)}),  // a non-string entry
      QVariant(QVariantMap{{"org.kestrelle.Kestrelle", true}}),
  };
  for (const QVariant& value : damaged) {
    // A fresh environment for each value keeps one repair from carrying over to the next.
    TempEnv env;
    env.writeDomainFile(kPrivacy, QVariantMap{{kKey, value}});
    EXPECT_FALSE(Trust::isProcessTrusted()) << value.typeName();
    Trust::setTrusted(kBundleIdentifier, true);
    EXPECT_TRUE(Trust::isProcessTrusted()) << value.typeName();
  }
  TempEnv env;
  // Here the file itself cannot be parsed, whereas the values above were readable but of the wrong
  // type.
  env.writeRawFile(env.prefsFile(kPrivacy), "<plist><array><string>broken");
  EXPECT_FALSE(Trust::isProcessTrusted());
  Trust::setTrusted(kBundleIdentifier, true);
  EXPECT_TRUE(Trust::isProcessTrusted());
}
