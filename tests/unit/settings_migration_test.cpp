// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <gtest/gtest.h>

#include <QFile>

#include "settings/paths.h"
#include "settings/prefs_store.h"
#include "settings/settings_migration.h"
#include "temp_env.h"

using namespace kestrelle;

namespace {

// The domain the settings are copied from. One test also passes it to run() as the domain the app
// is running under.
const QString kOld = "local.kestrelle";

// Seven settings that are carried over, plus welcomeShown and spaceAroundLines, which the
// migration leaves behind. Each call builds a fresh map, so a test can edit its copy and still
// compare the file with the original.
QVariantMap oldSettings() {
  return QVariantMap{
      {"lineAfter", QVariantList{"/Applications/Mail.app"}},
      {"lineColor", "#FF0000FF"},
      {"lineThickness", 3.0},
      {"lineHeight", 0.5},
      {"lineStyles", QVariantMap{{"/Applications/Mail.app", QVariantMap{{"thickness", 6.0}}}}},
      {"managedSpacers", QVariantList{"/Applications/Mail.app"}},
      {"sortUndo", QVariantMap{{"apps", QVariantList{}}}},
      {"welcomeShown", true},
      {"spaceAroundLines", 2.0},
  };
}

}  // namespace

TEST(SettingsMigration, CopiesEachMissingKeyOnceAndKeepsCurrentValues) {
  TempEnv env;
  env.writeDomainFile(kOld, oldSettings());
  // Both keys also exist in the old domain with other values, so the result shows which side wins.
  env.writeDomainFile(kBundleIdentifier,
                      QVariantMap{{"lineColor", "#00FF00FF"}, {"lineAfter", QVariantList{}}});
  SettingsMigration::run();

  // Starts from the old settings, drops the two keys that are not carried over, then puts back the
  // values the current domain already had.
  QVariantMap expected = oldSettings();
  expected.remove("welcomeShown");
  expected.remove("spaceAroundLines");
  expected["lineColor"] = "#00FF00FF";     // the current value wins...
  expected["lineAfter"] = QVariantList{};  // ...even an empty one
  expected[SettingsMigration::doneKey] = true;
  EXPECT_EQ(env.readDomainFile(kBundleIdentifier), QVariant(expected));
  EXPECT_EQ(env.readDomainFile(kOld), QVariant(oldSettings()));  // never changed

  // Once done, later changes to the old domain are not read.
  env.writeDomainFile(kOld, QVariantMap{{"lineHeight", 0.25}, {"lineThickness", 5.0}});
  // The first run copied 0.5. With that gone, a second copy would show up as the 0.25 now in the
  // old file.
  Preferences::standard().removeObject("lineHeight");
  SettingsMigration::run();
  EXPECT_FALSE(Preferences::standard().objectForKey("lineHeight").isValid());
}

// The done flag ends all later runs, so setting it when there was nothing to copy would lose old
// settings that turn up afterwards.
TEST(SettingsMigration, NothingToCopyLeavesTheFlagUnset) {
  TempEnv env;
  SettingsMigration::run();  // no old domain at all
  env.writeDomainFile(kOld, QVariantMap{});
  SettingsMigration::run();  // an empty one
  EXPECT_FALSE(Preferences::standard().objectForKey(SettingsMigration::doneKey).isValid());

  // Settings that appear later are still picked up.
  env.writeDomainFile(kOld, QVariantMap{{"lineThickness", 2.0}, {"welcomeShown", true}});
  SettingsMigration::run();
  // welcomeShown stays out here too, and the flag is stored beside the copied value.
  EXPECT_EQ(env.readDomainFile(kBundleIdentifier),
            QVariant(QVariantMap{{"lineThickness", 2.0}, {SettingsMigration::doneKey, true}}));
}

// Two reasons to stop before copying, each tried while the old domain is full of settings that
// could be copied.
TEST(SettingsMigration, StopsWhenDoneOrRunningUnderTheOldDomain) {
  TempEnv env;
  env.writeDomainFile(kOld, oldSettings());
  // Old and current domain are the same here, so nothing may be written under the new identifier,
  // not even the flag.
  SettingsMigration::run(kOld);
  EXPECT_FALSE(env.readDomainFile(kBundleIdentifier).isValid());

  // Set by hand with no copy made, so the file must end up holding the flag alone.
  Preferences::standard().setBool(SettingsMigration::doneKey, true);
  SettingsMigration::run();
  EXPECT_EQ(env.readDomainFile(kBundleIdentifier),
            QVariant(QVariantMap{{SettingsMigration::doneKey, true}}));
}

TEST(SettingsMigration, WaitsWhileTheCurrentFileDoesNotRead) {
  // Another program may be half way through writing it: copying now would set it aside.
  TempEnv env;
  env.writeDomainFile(kOld, oldSettings());
  const QByteArray half = "<?xml version=\"1.0\"?><plist><dict><key>lineAf";
  // The text breaks off inside a key element, so it does not parse as a property list.
  env.writeRawFile(env.prefsFile(kBundleIdentifier), half);
  SettingsMigration::run();
  // Read as raw bytes, because the half-written file must stay exactly as it was, which a parsed
  // value could not show.
  QFile f(env.prefsFile(kBundleIdentifier));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), half);
  EXPECT_FALSE(QFile::exists(env.prefsFile(kBundleIdentifier) + ".damaged"));

  // Once it reads, the copy is made.
  env.writeDomainFile(kBundleIdentifier, QVariantMap{{"lineColor", "#00FF00FF"}});
  SettingsMigration::run();
  // This also proves that the earlier run left the flag unset; otherwise this run would have
  // stopped without copying.
  EXPECT_TRUE(Preferences::standard().boolForKey(SettingsMigration::doneKey));
  // The current file holds only lineColor, so 3.0 can only have come from the old domain.
  EXPECT_EQ(Preferences::standard().doubleForKey("lineThickness"), 3.0);
}
