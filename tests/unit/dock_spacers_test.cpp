// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "dock/dock_prefs.h"
#include "dock/dock_spacers.h"
#include "dock/item_key.h"
#include "dock_tiles.h"
#include "file_size_limit.h"
#include "settings/line_settings.h"
#include "settings/paths.h"
#include "settings/prefs_store.h"
#include "temp_env.h"

using namespace kestrelle;
using namespace dock_tiles;
using DockSpacers::Reconciled;

namespace {

// Finder has a fixed key and no tile in these lists; its spacer belongs at index 0, ahead of all
// tiles.
const QString kFinder = QString::fromLatin1(kFinderKey);

// "Mail" is an app tile, "_" a small spacer, "=" a large one.
QVariantList dock(const QStringList& notation) {
  QVariantList apps;
  for (const QString& n : notation) {
    if (n == "_") {
      apps << spacer();
    } else if (n == "=") {
      // The argument picks the large kind; without one, spacer() makes the small kind, which is
      // also the kind reconciling inserts.
      apps << spacer("spacer-tile");
    } else {
      apps << app(n);
    }
  }
  return apps;
}

// The result is a set, so the order and any repeats in the names are lost. "Finder" is turned into
// its fixed key because it has no app tile to take one from.
QSet<QString> keys(const QStringList& names) {
  QSet<QString> out;
  for (const QString& n : names) out.insert(n == "Finder" ? kFinder : key(n));
  return out;
}

// A file that is missing or cannot be opened reads as empty bytes. Comparing before and after
// therefore proves something only once the file has been written, which setDock does in the tests
// that use this.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(DockSpacers, NeedsSpaceWhenClearanceFallsBelowFourPoints) {
  struct Case {
    double thickness, iconSize;
    bool needs;
  };
  // The rows agree with a clearance of iconSize / 7 - thickness / 2. For a line of 1 at 31.5 that
  // is 4.5 - 0.5 = 4, which is enough, while 31.4 gives about 3.99 and needs space. For a line of
  // 6 the limit is 49: 7 - 3 = 4.
  const Case cases[] = {
      {1, 48, false},  {6, 48, true},    {1, 31.4, true}, {1, 31.5, false},
      {6, 48.9, true}, {6, 49.0, false}, {0.5, 16, true}, {6, 128, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DockSpacers::needsSpace(c.thickness, c.iconSize), c.needs)
        << c.thickness << " at " << c.iconSize;
  }
}

TEST(DockSpacers, ReconcileCases) {
  struct Case {
    const char* name;
    QStringList before;
    QStringList wanted, managed;
    QStringList after;
    QStringList managedAfter;
    // Speaks of the tile list alone. When a user's spacer is adopted the managed set grows from
    // nothing to Mail, yet this stays false because no tile moved.
    bool changed;
  };
  // A managed key owns the spacer right after its item, of either size, since only the position
  // ties the two together. Stale keys lose theirs and wanted items gain one where none follows. In
  // "spacer moves to another line", Mail is stale, so Mail _ Notes becomes Mail Notes, and then
  // Notes gets its own: Mail Notes _.
  const Case cases[] = {
      {"last app: appended",
       {"Mail", "Notes"},
       {"Notes"},
       {},
       {"Mail", "Notes", "_"},
       {"Notes"},
       true},
      {"finder: index 0", {"Mail"}, {"Finder"}, {}, {"_", "Mail"}, {"Finder"}, true},
      {"finder on an empty list", {}, {"Finder"}, {}, {"_"}, {"Finder"}, true},
      {"user's spacer adopted",
       {"Mail", "_", "Notes"},
       {"Mail"},
       {},
       {"Mail", "_", "Notes"},
       {"Mail"},
       false},
      {"user's large spacer adopted", {"Mail", "="}, {"Mail"}, {}, {"Mail", "="}, {"Mail"}, false},
      {"stale key, spacer already gone",
       {"Mail", "Notes"},
       {},
       {"Mail"},
       {"Mail", "Notes"},
       {},
       false},
      {"stale key before a large spacer",
       {"Mail", "=", "Notes"},
       {},
       {"Mail"},
       {"Mail", "Notes"},
       {},
       true},
      {"stale finder key", {"_", "Mail"}, {}, {"Finder"}, {"Mail"}, {}, true},
      {"stale key whose item left", {"Mail", "_"}, {}, {"Gone"}, {"Mail", "_"}, {}, false},
      {"two adjacent items",
       {"Mail", "Notes", "Maps"},
       {"Mail", "Notes"},
       {},
       {"Mail", "_", "Notes", "_", "Maps"},
       {"Mail", "Notes"},
       true},
      {"wanted item not kept: skipped", {"Mail"}, {"Gone"}, {}, {"Mail"}, {}, false},
      {"kept spacer untouched",
       {"Mail", "_", "Notes"},
       {"Mail"},
       {"Mail"},
       {"Mail", "_", "Notes"},
       {"Mail"},
       false},
      {"spacer moves to another line",
       {"Mail", "_", "Notes"},
       {"Notes"},
       {"Mail"},
       {"Mail", "Notes", "_"},
       {"Notes"},
       true},
      {"only the spacer right after is owned",
       {"Mail", "Notes", "_"},
       {},
       {"Mail"},
       {"Mail", "Notes", "_"},
       {},
       false},
  };
  for (const Case& c : cases) {
    const auto r = DockSpacers::reconcileApps(dock(c.before), keys(c.wanted), keys(c.managed));
    EXPECT_EQ(names(r.apps), c.after) << c.name;
    // The managed set is the wanted keys that found their place in the list; a key whose item is
    // gone is dropped, so it cannot claim a spacer later.
    EXPECT_EQ(r.managed, keys(c.managedAfter)) << c.name;
    EXPECT_EQ(r.changed, c.changed) << c.name;
  }
  // The title-keyed items of the Dock reader never match a tile.
  const auto titled = DockSpacers::reconcileApps(dock({"Mail"}), {"title:Mail"}, {});
  EXPECT_FALSE(titled.changed);
  EXPECT_TRUE(titled.managed.isEmpty());
}

// Runs reconciling against preference files in a temporary environment, and counts the Dock
// restarts it asks for instead of carrying them out.
class DockSpacersFile : public ::testing::Test {
 protected:
  void SetUp() override {
    DockPrefs::setRestarter([this] { ++restarts; });
  }
  // The restarter captures this fixture, so it has to be taken back before the fixture is
  // destroyed, or a later restart would call into a dead object.
  void TearDown() override { DockPrefs::setRestarter(nullptr); }

  void setDock(const QVariantList& apps) {
    // Writes the file directly and not through DockPrefs, so that preparing a test makes no backup
    // and counts no restart.
    env.writeDomainFile(kDockDomain, QVariantMap{{"persistent-apps", apps}});
  }
  // The raw stored value, which tells a key that was never written (an invalid QVariant) from a
  // stored empty list. DockSpacers::managed() would return an empty set for either.
  QVariant storedManaged() {
    return env.readDomainFile(kBundleIdentifier).toMap().value(DockSpacers::managedKey);
  }

  TempEnv env;
  int restarts = 0;
};

TEST_F(DockSpacersFile, NothingWantedNothingManagedTouchesNothing) {
  setDock(dock({"Mail", "_"}));
  const QByteArray before = fileBytes(env.prefsFile(kDockDomain));

  // The spacer after Mail is the user's: Mail is not in the managed set, so nothing may remove it.
  // With nothing to record either, no settings file appears.
  EXPECT_EQ(DockSpacers::reconcile({}), Reconciled::Unchanged);
  EXPECT_EQ(fileBytes(env.prefsFile(kDockDomain)), before);
  EXPECT_FALSE(QFileInfo::exists(env.prefsFile(kBundleIdentifier)));
  EXPECT_FALSE(QFileInfo::exists(DockPrefs::backupPath()));
  EXPECT_EQ(restarts, 0);
}

TEST_F(DockSpacersFile, RewritesBacksUpAndRestartsOnlyOnChange) {
  const QVariantList original = dock({"Mail", "Notes", "Maps"});
  setDock(original);

  EXPECT_EQ(DockSpacers::reconcile(keys({"Notes", "Mail"})), Reconciled::Rewritten);
  EXPECT_EQ(names(*DockPrefs::readApps()), (QStringList{"Mail", "_", "Notes", "_", "Maps"}));
  EXPECT_EQ(restarts, 1);
  // The backup holds the complete tiles as they were before the rewrite, not just their names.
  EXPECT_EQ(plist::readFile(DockPrefs::backupPath()), QVariant(original));

  // Same wanted set again: nothing to change, no rewrite, no restart.
  const QByteArray settled = fileBytes(env.prefsFile(kDockDomain));
  EXPECT_EQ(DockSpacers::reconcile(keys({"Notes", "Mail"})), Reconciled::Unchanged);
  EXPECT_EQ(fileBytes(env.prefsFile(kDockDomain)), settled);
  EXPECT_EQ(restarts, 1);

  // The caller that restarts the Dock itself.
  EXPECT_EQ(DockSpacers::reconcile({}, /*restart=*/false), Reconciled::Rewritten);
  // Nothing is wanted any more, so both managed keys are stale and both spacers go, which brings
  // back the order of the original list.
  EXPECT_EQ(names(*DockPrefs::readApps()), (QStringList{"Mail", "Notes", "Maps"}));
  EXPECT_EQ(restarts, 1);
  // An emptied managed set is stored as an empty list; the key is not removed.
  EXPECT_EQ(storedManaged(), QVariant(QVariantList{}));
}

TEST_F(DockSpacersFile, ManagedSetIsWrittenSortedEvenWithoutAChange) {
  // Adoption changes only the managed set; it is still written, sorted in scalar order.
  setDock(dock({"a", "_", "Zed", "_", "Émail", "_"}));
  const QByteArray before = fileBytes(env.prefsFile(kDockDomain));

  // Unchanged refers to the Dock's list only. Three keys adopt the spacers already there, and Gone
  // is dropped because it has no tile.
  EXPECT_EQ(DockSpacers::reconcile(keys({"Émail", "a", "Zed", "Gone"})), Reconciled::Unchanged);
  EXPECT_EQ(fileBytes(env.prefsFile(kDockDomain)), before);
  // Scalar order puts Z (0x5A) before a (0x61) before É (0xC9), whatever the locale. The sort is
  // needed because a QSet iterates in no defined order, and the stored list would otherwise differ
  // from run to run.
  EXPECT_EQ(storedManaged(), QVariant(QVariantList{key("Zed"), key("a"), key("Émail")}));
  EXPECT_EQ(DockSpacers::managed(), keys({"a", "Zed", "Émail"}));
  EXPECT_EQ(restarts, 0);
}

TEST_F(DockSpacersFile, IllTypedManagedSetReadsAsEmpty) {
  // One element that is not a string spoils the whole list: the valid key beside it is dropped
  // too.
  Preferences::standard().setObject(DockSpacers::managedKey, QVariantList{key("Mail"), 3.0});
  EXPECT_TRUE(DockSpacers::managed().isEmpty());
  // A bare string is not taken for a list of one.
  Preferences::standard().setObject(DockSpacers::managedKey, "/Applications/Mail.app");
  EXPECT_TRUE(DockSpacers::managed().isEmpty());
}

TEST_F(DockSpacersFile, LinesNeedingSpaceUseEachLinesThickness) {
  // Mail appears twice on purpose: the result is a set and names it once.
  const QStringList lines{key("Mail"), key("Notes"), key("Mail")};
  LineStyles::update(key("Mail"), [](LineStyle& s) { s.thickness = 6.0; });
  // At 48 the line of 6 leaves Mail 48 / 7 - 3, about 3.9, and falls short, while Notes with its
  // default thickness does not. At 64 both have room. At 24 even a line of no thickness would
  // leave only about 3.4, so both need space.
  EXPECT_EQ(DockSpacers::linesNeedingSpace(lines, 48), keys({"Mail"}));
  EXPECT_EQ(DockSpacers::linesNeedingSpace(lines, 64), QSet<QString>{});
  EXPECT_EQ(DockSpacers::linesNeedingSpace(lines, 24), keys({"Mail", "Notes"}));
  EXPECT_EQ(DockSpacers::linesNeedingSpace({}, 16), QSet<QString>{});
}

TEST_F(DockSpacersFile, ADockListThatCannotBeWrittenLeavesTheManagedSetAsItWas) {
  // Moving the spacer from Mail to Notes keeps the list at seven tiles, so the new file is about
  // as large as the old one and cannot fit into half its size.
  setDock(dock({"Mail", "_", "Notes", "Safari", "Maps", "Music", "Photos"}));
  // Stored before the limit is in force, so this write succeeds and gives the test a set to lose.
  DockSpacers::setManaged(keys({"Mail"}));
  const QByteArray dockBefore = fileBytes(env.prefsFile(kDockDomain));
  {
    // Room for the small managed set, none for the Dock's whole list.
    FileSizeLimit full(rlim_t(dockBefore.size() / 2));
    EXPECT_EQ(DockSpacers::reconcile(keys({"Notes"})), Reconciled::Failed);
  }
  EXPECT_EQ(fileBytes(env.prefsFile(kDockDomain)), dockBefore);
  // The managed set may change only after the Dock's list was written. Otherwise it would claim a
  // spacer after Notes that does not exist and forget the one after Mail, which no later run would
  // then remove.
  EXPECT_EQ(DockSpacers::managed(), keys({"Mail"}));
  EXPECT_EQ(restarts, 0);
}
