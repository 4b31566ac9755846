// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "dock/dock_prefs.h"
#include "dock/dock_spacers.h"
#include "dock_tiles.h"
#include "file_size_limit.h"
#include "settings/paths.h"
#include "settings/plist.h"
#include "settings/prefs_store.h"
#include "temp_env.h"

using namespace kestrelle;
using namespace dock_tiles;

namespace {

// Checks how the Dock's preferences are read, written and backed up: the key taken from a tile,
// the recognition of spacers, and the list of apps on disk. The first tests work on tiles in
// memory. The others share a fixture with a temporary environment and a counter in place of the
// real restart, and compare the files before and after a call.
QVariantMap withUrl(const QVariant& url) {
  return QVariantMap{{"tile-data", QVariantMap{{"file-data", QVariantMap{{"_CFURLString", url}}}}}};
}

}  // namespace

TEST(DockPrefsKey, DerivedFromTheStandardisedFileUrlOnly) {
  struct Case {
    const char* name;
    QVariantMap tile;
    std::optional<QString> key;
  };
  // In the row with escapes, %20 becomes a space, Foo/.. cancels out and the closing slash goes,
  // which leaves /Applications/My App.app. The malformed rows each break the path to the URL at a
  // different level, and must give no key.
  const Case cases[] = {
      {"app", app("Safari"), "/Applications/Safari.app"},
      {"escapes and dots", withUrl("file:///Applications/Foo/../My%20App.app/"),
       "/Applications/My App.app"},
      {"localhost", withUrl("file://localhost/Applications/Mail.app/"), "/Applications/Mail.app"},
      {"url not a string", withUrl(QByteArray("file:///Applications/Mail.app/")), std::nullopt},
      {"unparsable url", withUrl("http://exa mple.com/%zz"), std::nullopt},
      {"empty url", withUrl(""), std::nullopt},
      {"no file-data", QVariantMap{{"tile-data", QVariantMap{{"file-label", "Mail"}}}},
       std::nullopt},
      {"file-data not a dictionary",
       QVariantMap{{"tile-data", QVariantMap{{"file-data", "file:///Applications/Mail.app/"}}}},
       std::nullopt},
      {"tile-data not a dictionary", QVariantMap{{"tile-data", QVariantList{}}}, std::nullopt},
      {"spacer", spacer(), std::nullopt},
      {"empty tile", QVariantMap{}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DockPrefs::keyOf(c.tile), c.key) << c.name;
  }
  EXPECT_EQ(DockPrefs::keyOf(QVariant("not a tile")), std::nullopt);
}

// The match is exact: another case, a leading space or a value that is not a string makes the tile
// something other than a spacer.
TEST(DockPrefsSpacer, OnlyTheTwoExactSpacerTypes) {
  struct Case {
    QVariant type;
    bool spacer;
  };
  const Case cases[] = {
      {"small-spacer-tile", true}, {"spacer-tile", true},  {"Spacer-Tile", false},
      {"flex-spacer-tile", false}, {"file-tile", false},   {" spacer-tile", false},
      {qlonglong(1), false},       {QVariantMap{}, false}, {QVariant(), false},
  };
  for (const Case& c : cases) {
    QVariantMap tile{{"tile-data", QVariantMap{}}};
    // An invalid variant stands for a tile without the tile-type key, so the key is left out
    // instead of being stored with an empty value.
    if (c.type.isValid()) tile.insert("tile-type", c.type);
    EXPECT_EQ(DockPrefs::isSpacer(tile), c.spacer) << c.type.toString().toStdString();
  }
  EXPECT_EQ(DockPrefs::newSpacerTile(), spacer());
}

// Installs a restarter that only counts, so the tests can tell how often a restart was asked for
// without touching a running Dock.
class DockPrefsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    DockPrefs::setRestarter([this] { ++restarts; });
  }
  // The installed lambda captures this fixture, so it must be taken out before the fixture is
  // destroyed; a later restart would otherwise write through a dangling pointer.
  void TearDown() override { DockPrefs::setRestarter(nullptr); }

  TempEnv env;
  int restarts = 0;
};

TEST_F(DockPrefsFile, WriteAndReadKeepEveryKeyAndTheRestOfTheDomain) {
  // The other two keys are there to be kept: writing the apps must replace persistent-apps alone
  // and leave the rest of the domain as it was.
  env.writeDomainFile(kDockDomain, QVariantMap{{"tilesize", 48.0},
                                               {"persistent-others", QVariantList{app("Docs")}},
                                               {"persistent-apps", QVariantList{}}});
  const QVariantList apps{exoticApp("Mail", "com.apple.mail"), spacer("spacer-tile"), app("Notes")};
  EXPECT_TRUE(DockPrefs::writeApps(apps));

  const QVariantMap onDisk = env.readDomainFile(kDockDomain).toMap();
  EXPECT_EQ(onDisk["persistent-apps"], QVariant(apps));
  EXPECT_EQ(onDisk["tilesize"], QVariant(48.0));
  EXPECT_EQ(onDisk["persistent-others"], QVariant(QVariantList{app("Docs")}));
  EXPECT_EQ(DockPrefs::readApps(), apps);

  // The Dock rewrites its own file: the next read sees it.
  env.writeDomainFile(kDockDomain, QVariantMap{{"persistent-apps", QVariantList{app("Maps")}}});
  EXPECT_EQ(DockPrefs::readApps(), QVariantList{app("Maps")});

  // A list that cannot be written is reported, and the Dock keeps the one it had.
  {
    // The limit object lives only in this block, so it is gone before the list is read back below.
    FileSizeLimit full(16);
    EXPECT_FALSE(DockPrefs::writeApps(apps));
  }
  EXPECT_EQ(DockPrefs::readApps(), QVariantList{app("Maps")});
}

TEST_F(DockPrefsFile, BadShapesReadAsAbsentAndChangeNothing) {
  // The third shape holds one good tile and one string. A single bad element makes the whole list
  // count as absent, because rewriting from the good part would drop the rest.
  const QVariant shapes[] = {
      QVariant(),  // missing
      QVariant(QVariantMap{{"0", app("Mail")}}),
      QVariant(QVariantList{app("Mail"), "Safari"}),
  };
  for (const QVariant& shape : shapes) {
    // Every shape gets its own environment, so a backup or preferences file left by one cannot
    // affect the checks of the next.
    TempEnv local;
    QVariantMap domain{{"tilesize", 36.0}};
    if (shape.isValid()) domain.insert("persistent-apps", shape);
    local.writeDomainFile(kDockDomain, domain);
    // The raw bytes are kept, not the parsed values, so a rewrite that changes nothing but the
    // file's formatting is noticed too.
    const QByteArray before = [&] {
      QFile f(local.prefsFile(kDockDomain));
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    EXPECT_FALSE(DockPrefs::readApps());
    EXPECT_EQ(DockSpacers::reconcile({key("Mail")}), DockSpacers::Reconciled::Failed);

    QFile f(local.prefsFile(kDockDomain));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_FALSE(QFile::exists(DockPrefs::backupPath()));
    // The app's own preferences must not appear either: a failed reconcile leaves no record
    // behind.
    EXPECT_FALSE(QFile::exists(local.prefsFile(kBundleIdentifier)));
  }
  EXPECT_EQ(restarts, 0);
}

TEST_F(DockPrefsFile, BackupIsWrittenOnceAsAnXmlList) {
  EXPECT_EQ(DockPrefs::backupPath(),
            Paths::applicationSupportDir() + "/Kestrelle/persistent-apps-before-spacers.plist");
  const QVariantList first{exoticApp("Mail", "com.apple.mail"), spacer()};
  DockPrefs::backUpOnce(first);
  // The second list differs from the first so that an overwrite would show: the file must still
  // parse to the first list.
  DockPrefs::backUpOnce(QVariantList{app("Safari")});

  QFile f(DockPrefs::backupPath());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.startsWith("<?xml"));
  EXPECT_EQ(plist::parse(bytes), QVariant(first));
  // Written through a temporary file and a rename: nothing else is left in the folder.
  EXPECT_EQ(QDir(Paths::applicationSupportDir() + "/Kestrelle").entryList(QDir::Files),
            QStringList{"persistent-apps-before-spacers.plist"});
}

TEST_F(DockPrefsFile, FailedBackupDoesNotStopTheRewrite) {
  // A file where the backup folder should be: the backup cannot be made.
  env.writeRawFile(Paths::applicationSupportDir() + "/Kestrelle", "in the way");
  env.writeDomainFile(kDockDomain, QVariantMap{{"persistent-apps", QVariantList{app("Mail")}}});

  // The backup fails, yet the rewrite goes on: Mail gets one spacer after it, shown as "_" in the
  // names, and the Dock is restarted once.
  EXPECT_EQ(DockSpacers::reconcile({key("Mail")}), DockSpacers::Reconciled::Rewritten);
  EXPECT_EQ(names(*DockPrefs::readApps()), (QStringList{"Mail", "_"}));
  EXPECT_EQ(restarts, 1);
}

TEST_F(DockPrefsFile, RestartGoesThroughTheInstalledRestarter) {
  DockPrefs::restartDock();
  EXPECT_EQ(restarts, 1);
  // With the restarter removed the count must stay at 1. TearDown removes it once more, which
  // changes nothing.
  DockPrefs::setRestarter(nullptr);
  DockPrefs::restartDock();  // nothing installed: nothing happens
  EXPECT_EQ(restarts, 1);
}
