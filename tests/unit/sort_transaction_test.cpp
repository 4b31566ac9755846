// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Sorting the Dock and undoing it, through the Dock's domain file and the program's own, so that
// every tile is written and read back as a property list.
#include <gtest/gtest.h>

#include <QFile>

#include "dock/category_sort.h"
#include "dock/dock_prefs.h"
#include "dock/dock_spacers.h"
#include "dock/item_key.h"
#include "dock_tiles.h"
#include "file_size_limit.h"
#include "platform/dock_list_sort.h"
#include "settings/line_settings.h"
#include "settings/paths.h"
#include "settings/prefs_store.h"
#include "temp_env.h"

using namespace kestrelle;
using namespace dock_tiles;

namespace {

const QString kFinder = QString::fromLatin1(kFinderKey);
const QString kFolder = "/Users/me/Downloads";

// Drops order and duplicates, so a comparison through this helper says nothing about how a list is
// arranged.
QSet<QString> set(const QStringList& l) {
  return QSet<QString>(l.cbegin(), l.cend());
}

// A file that cannot be opened reads as empty bytes, which would make two missing files compare
// equal. The tests therefore write each file before they compare its bytes.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SortTransactionTest : public ::testing::Test {
 protected:
  // The transactions leave the restart to their caller.
  void SetUp() override {
    DockPrefs::setRestarter([] { ADD_FAILURE() << "restarted from core"; });
  }
  // The restarter is static state, so the failing one must not stay behind for tests outside this
  // fixture.
  void TearDown() override { DockPrefs::setRestarter(nullptr); }

  PrefsDomain& own() { return Preferences::standard(); }
  void setDock(const QVariantList& apps, double tileSize = 48) {
    env.writeDomainFile(kDockDomain,
                        QVariantMap{{"persistent-apps", apps}, {"tilesize", tileSize}});
  }
  // Goes to the file rather than through DockPrefs, so the check does not depend on the reader
  // used by the code under test. A missing or non-list value comes back as an empty list.
  QVariantList dockOnDisk() {
    return env.readDomainFile(kDockDomain).toMap()["persistent-apps"].toList();
  }
  // A key that was never stored counts as no lines. The order is lost here; tests that care about
  // it compare objectForKey instead.
  QSet<QString> lines() {
    const QStringList l = own().stringArrayForKey(kDefaultsKey).value_or(QStringList{});
    return set(l);
  }

  // GoogleTest builds a new fixture for each test, so each one gets its own environment, made
  // before SetUp and destroyed after TearDown.
  TempEnv env;
};

TEST_F(SortTransactionTest, SortThenUndoKeepsUnknownTileKeysAndRestoresEverything) {
  const QVariantMap exoticMail = exoticApp("Mail", "com.apple.mail");
  const QVariantMap exoticSafari = exoticApp("Safari", "com.apple.Safari");
  // The extra "x" and GUID tell this spacer apart from a plain spacer(), so the test can see
  // whether undo brings back this very tile or merely a similar one.
  const QVariantMap userSpacer{{"tile-data", QVariantMap{{"x", qlonglong(1)}}},
                               {"tile-type", "spacer-tile"},
                               {"GUID", qlonglong(99)}};
  const QVariantList before{exoticMail, userSpacer, app("Notes", "com.apple.Notes"), exoticSafari};
  setDock(before, 32);
  own().setObject(kDefaultsKey, QVariantList{kFolder, key("Notes")});
  const QVariantMap styles{{key("Safari"), QVariantMap{{"thickness", 6.0}}}};
  own().setObject(LineStyles::key, styles);
  // A managed key names the tile in front of the spacer. Listing Mail hands the spacer after Mail
  // to the program, which is why the sort may remove it.
  DockSpacers::setManaged({key("Mail")});

  // At 32 points only the 6-point line after Safari needs a spacer.
  const SortTransaction::Outcome sorted = SortTransaction::sort(32);
  EXPECT_TRUE(sorted.changed);
  EXPECT_TRUE(sorted.restartDock);
  EXPECT_EQ(sorted.reconciledSpacers, set({key("Safari")}));
  // From Mail, spacer, Notes, Safari the sort makes Safari, spacer, Mail, Notes. The spacer after
  // Mail goes, a plain one appears behind Safari's thick line, and the app tiles keep their
  // unknown keys.
  EXPECT_EQ(dockOnDisk(),
            (QVariantList{exoticSafari, spacer(), exoticMail, app("Notes", "com.apple.Notes")}));
  // The line after Notes, now the last app, is gone, while the one on the folder stays because
  // sorting the apps does not touch it.
  EXPECT_EQ(own().objectForKey(kDefaultsKey),
            QVariant(QVariantList{key("Mail"), key("Safari"), kFinder, kFolder}));
  EXPECT_EQ(DockSpacers::managed(), set({key("Safari")}));
  // Rewriting the app list must leave the other keys of the Dock's domain as they were.
  EXPECT_EQ(env.readDomainFile(kDockDomain).toMap()["tilesize"], QVariant(32.0));
  // The backup holds the list from before the sort, unknown keys included.
  EXPECT_EQ(plist::readFile(DockPrefs::backupPath()), QVariant(before));

  const SortTransaction::Outcome undone = SortTransaction::undo();
  EXPECT_TRUE(undone.changed);
  EXPECT_TRUE(undone.restartDock);
  EXPECT_FALSE(undone.reconciledSpacers) << "the next refresh reconciles the restored lines";
  EXPECT_EQ(dockOnDisk(), before);
  // The same two lines return, but Notes now comes first although the folder was stored first, so
  // undo restores the set of lines and not their stored order.
  EXPECT_EQ(own().objectForKey(kDefaultsKey), QVariant(QVariantList{key("Notes"), kFolder}));
  EXPECT_EQ(own().dictionaryForKey(LineStyles::key), styles);
  EXPECT_EQ(DockSpacers::managed(), set({key("Mail")}));
  EXPECT_FALSE(own().objectForKey(CategorySort::undoKey).isValid());

  EXPECT_FALSE(SortTransaction::undo().changed) << "one undo per sort";
}

// If the second sort stored a snapshot of its own, it would hold the sorted order, and undo could
// no longer reach Notes, Mail, Safari.
TEST_F(SortTransactionTest, ASortThatChangesNothingKeepsTheUndoOfTheUsersOwnOrder) {
  const QVariantList users{app("Notes", "com.apple.Notes"), app("Mail", "com.apple.mail"),
                           app("Safari", "com.apple.Safari")};
  setDock(users, 32);
  // The thick line makes the first sort add a spacer too, so the second one must also recognise a
  // spacer already in place.
  LineStyles::update(key("Safari"), [](LineStyle& s) { s.thickness = 6.0; });
  ASSERT_TRUE(SortTransaction::sort(32).changed);
  const QByteArray dockSorted = fileBytes(env.prefsFile(kDockDomain));
  const QByteArray ownSorted = fileBytes(env.prefsFile(kBundleIdentifier));

  // The second press of a double click: same order, same lines, same spacers.
  const SortTransaction::Outcome again = SortTransaction::sort(32);
  EXPECT_FALSE(again.changed);
  EXPECT_FALSE(again.restartDock);
  EXPECT_EQ(fileBytes(env.prefsFile(kDockDomain)), dockSorted);
  EXPECT_EQ(fileBytes(env.prefsFile(kBundleIdentifier)), ownSorted);

  ASSERT_TRUE(SortTransaction::undo().changed);
  EXPECT_EQ(dockOnDisk(), users);
  // No lines were stored before the sort, so undo has to leave none.
  EXPECT_TRUE(lines().isEmpty());

  // A Dock already in order with its lines in place is not sorted at all: nothing to undo.
  ASSERT_TRUE(SortTransaction::sort(32).changed);
  // Taking the snapshot away by hand lets the last check show that an idle sort does not write a
  // new one.
  own().removeObject(CategorySort::undoKey);
  EXPECT_FALSE(SortTransaction::sort(32).changed);
  EXPECT_FALSE(own().objectForKey(CategorySort::undoKey).isValid());
}

TEST_F(SortTransactionTest, UndoKeepsTheAppAndTheStyledLineAddedSinceTheSort) {
  setDock({app("Mail", "com.apple.mail"), app("Safari", "com.apple.Safari"),
           app("Notes", "com.apple.Notes")});
  own().setObject(kDefaultsKey, QVariantList{key("Notes")});
  ASSERT_TRUE(SortTransaction::sort(48).changed);
  ASSERT_EQ(names(dockOnDisk()), (QStringList{"Safari", "Mail", "Notes"}));

  // The user drops Maps after Mail and gives it a red line of its own.
  QVariantList now = dockOnDisk();
  // Index 2 gives Safari, Mail, Maps, Notes. Undo is expected to keep Maps by its neighbour, not
  // by this index.
  now.insert(2, app("Maps", "com.apple.Maps"));
  setDock(now);
  own().setObject(kDefaultsKey, QVariantList{key("Mail"), key("Maps"), key("Safari"), kFinder});
  LineStyles::update(key("Maps"), [](LineStyle& s) { s.colorHex = "#FF3B30FF"; });

  ASSERT_TRUE(SortTransaction::undo().changed);
  // Mail and Safari swap back and Maps follows Mail. Kept at index 2 it would have landed between
  // Safari and Notes.
  EXPECT_EQ(names(dockOnDisk()), (QStringList{"Mail", "Maps", "Safari", "Notes"}));
  // The sort's lines after Mail, Safari and Finder go, the earlier one after Notes returns, and
  // the one after Maps stays because the sort did not make it.
  EXPECT_EQ(lines(), set({key("Notes"), key("Maps")}));
  EXPECT_EQ(LineStyles::all().at(key("Maps")).colorHex, QString("#FF3B30FF"));
}

TEST_F(SortTransactionTest, SortOfAnUnreadableDockChangesNothing) {
  // The file is a valid property list, but the value is a string where a list belongs. The sort
  // has to stop before it writes either a snapshot or a backup.
  env.writeDomainFile(kDockDomain, QVariantMap{{"persistent-apps", "garbage"}});
  const SortTransaction::Outcome out = SortTransaction::sort(48);
  EXPECT_FALSE(out.changed);
  EXPECT_FALSE(out.restartDock);
  EXPECT_FALSE(own().objectForKey(CategorySort::undoKey).isValid());
  EXPECT_FALSE(QFile::exists(DockPrefs::backupPath()));
}

TEST_F(SortTransactionTest, SortThatCannotStoreItsSnapshotChangesNothing) {
  setDock({app("Mail", "com.apple.mail"), app("Safari", "com.apple.Safari"),
           app("Notes", "com.apple.Notes")});
  // A stored line gives the program's own file some content, so the byte comparison below has
  // something to compare.
  own().setObject(kDefaultsKey, QStringList{key("Safari")});
  const QByteArray dockBefore = fileBytes(env.prefsFile(kDockDomain));
  const QByteArray ownBefore = fileBytes(env.prefsFile(kBundleIdentifier));
  {
    // Room for the Dock's sorted list, none for a snapshot that holds that list and more.
    FileSizeLimit full(rlim_t(dockBefore.size() + 16));
    EXPECT_FALSE(SortTransaction::sort(48).changed);
  }
  EXPECT_EQ(fileBytes(env.prefsFile(kDockDomain)), dockBefore);
  EXPECT_EQ(fileBytes(env.prefsFile(kBundleIdentifier)), ownBefore);
}

TEST_F(SortTransactionTest, SortOfADockListThatCannotBeRewrittenPutsBackWhatItChanged) {
  // A tile with a key that is not UTF-8: the Dock's file reads, but is never rewritten.
  auto tile = [](const QByteArray& name, const QByteArray& extra) {
    return "<dict>" + extra +
           "<key>tile-data</key><dict><key>file-data</key><dict><key>_CFURLString</key>"
           "<string>file:///Applications/" +
           name + ".app/</string></dict><key>file-label</key><string>" + name +
           "</string></dict><key>tile-type</key><string>file-tile</string></dict>";
  };
  const QByteArray dock =
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>persistent-apps</key><array>" +
      tile("Mail", "<key>odd\xff</key><true/>") + tile("Safari", "") + "</array></dict></plist>";
  env.writeRawFile(env.prefsFile(kDockDomain), dock);
  // Stands for the snapshot of an earlier sort. A sort that fails must put it back, neither
  // leaving its own in place nor removing it.
  const QVariantMap earlier{{"apps", QVariantList{app("Notes")}}};
  own().setObject(CategorySort::undoKey, earlier);
  // The Dock has no spacer here, so a sort that went through would change this set; finding it
  // intact shows that it was put back.
  DockSpacers::setManaged({key("Safari")});

  EXPECT_FALSE(SortTransaction::sort(48).changed);
  EXPECT_EQ(fileBytes(env.prefsFile(kDockDomain)), dock);
  EXPECT_EQ(DockSpacers::managed(), set({key("Safari")}));
  EXPECT_EQ(own().dictionaryForKey(CategorySort::undoKey), earlier);

  // Nor can an undo write it back: the snapshot stays for another try.
  EXPECT_FALSE(SortTransaction::undo().changed);
  EXPECT_EQ(own().dictionaryForKey(CategorySort::undoKey), earlier);
}

TEST_F(SortTransactionTest, UndoWithADamagedSnapshotDoesNothingAndKeepsIt) {
  setDock({app("Mail")});
  // Only "apps" is damaged, while "lines" is a proper list. Undo must refuse the whole snapshot
  // instead of restoring the half it can read.
  const QVariantMap damaged{{"apps", "not a list"}, {"lines", QVariantList{"x"}}};
  own().setObject(CategorySort::undoKey, damaged);
  const SortTransaction::Outcome out = SortTransaction::undo();
  EXPECT_FALSE(out.changed);
  EXPECT_FALSE(out.restartDock);
  EXPECT_EQ(names(dockOnDisk()), QStringList{"Mail"});
  EXPECT_EQ(own().dictionaryForKey(CategorySort::undoKey), damaged);
}

}  // namespace
