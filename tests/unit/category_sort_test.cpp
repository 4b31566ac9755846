#include <gtest/gtest.h>

#include "dock/category_sort.h"
#include "dock/dock_prefs.h"
#include "dock/dock_spacers.h"
#include "dock/item_key.h"
#include "dock_tiles.h"
#include "settings/line_settings.h"
#include "settings/prefs_store.h"
#include "settings/string_order.h"
#include "temp_env.h"

using namespace kestrelle;
using namespace dock_tiles;
using CategorySort::planSort;
using CategorySort::planUndo;

namespace {

const QString kFinder = QString::fromLatin1(kFinderKey);
const QString kFolder = "/Users/me/Downloads";

QVariantMap mail() {
  return app("Mail", "com.apple.mail");
}
QVariantMap safari() {
  return app("Safari", "com.apple.Safari");
}
QVariantMap notes() {
  return app("Notes", "com.apple.Notes");
}
QVariantMap terminal() {
  return app("Terminal", "com.apple.Terminal", "/Applications/Utilities");
}
QVariantMap chrome() {
  return app("Chrome", "com.google.Chrome");
}

QSet<QString> set(const QStringList& l) {
  return QSet<QString>(l.cbegin(), l.cend());
}

}  // namespace

TEST(CategorySort, RegroupsInCategoryOrderWithALineBetweenGroups) {
  TempEnv env;  // the categoriser may look for bundles
  const QVariantList apps{mail(), safari(), notes(), spacer(), terminal(), chrome()};
  const QStringList stored{key("Terminal", "/Applications/Utilities"), kFolder, "title:Trash",
                           kFolder};
  const auto plan = planSort(apps, stored, std::nullopt, {});

  EXPECT_EQ(names(plan.sortedApps), (QStringList{"Safari", "Chrome", "Mail", "Notes", "Terminal"}));
  // The line after Terminal (a kept app) is gone; folder and title-keyed lines stay.
  EXPECT_EQ(plan.lines,
            set({kFinder, key("Chrome"), key("Mail"), key("Notes"), kFolder, "title:Trash"}));
}

TEST(CategorySort, EdgeCases) {
  TempEnv env;
  const QVariantMap firefox = app("Firefox", "org.mozilla.firefox");
  // A tile without a URL still sorts, but no line can follow it.
  const QVariantMap webNoUrl{{"tile-data", QVariantMap{{"bundle-identifier", "com.vivaldi.Vivaldi"},
                                                       {"file-label", "Vivaldi"}}},
                             {"tile-type", "file-tile"}};
  struct Case {
    const char* name;
    QVariantList apps;
    QStringList storedLines;
    QStringList sorted;
    QSet<QString> lines;
  };
  const Case cases[] = {
      {"one category keeps its order",
       {chrome(), spacer("spacer-tile"), safari(), firefox},
       {key("Safari")},
       {"Chrome", "Safari", "Firefox"},
       {kFinder}},
      {"empty list", {}, {kFolder, key("Mail")}, {}, {kFinder, kFolder, key("Mail")}},
      {"only spacers", {spacer(), spacer()}, {}, {}, {kFinder}},
      {"group ends on a tile without key",
       {mail(), webNoUrl, safari()},
       {},
       {"Vivaldi", "Safari", "Mail"},
       {kFinder, key("Safari")}},
      {"last group gets no line",
       {terminal(), mail()},
       {},
       {"Mail", "Terminal"},
       {kFinder, key("Mail")}},
  };
  for (const Case& c : cases) {
    const auto plan = planSort(c.apps, c.storedLines, std::nullopt, {});
    EXPECT_EQ(names(plan.sortedApps), c.sorted) << c.name;
    EXPECT_EQ(plan.lines, c.lines) << c.name;
  }

  // A category outside the order goes after "Other".
  const auto plan =
      planSort({mail(), safari(), notes()}, {}, std::nullopt, {}, [](const QVariantMap& t) {
        return DockPrefs::keyOf(t) == key("Mail") ? QString("Mystery") : QString("Other");
      });
  EXPECT_EQ(names(plan.sortedApps), (QStringList{"Safari", "Notes", "Mail"}));
  EXPECT_EQ(plan.lines, set({kFinder, key("Notes")}));
}

TEST(CategorySort, SnapshotHoldsEverythingTheSortChanges) {
  TempEnv env;
  const QVariantList apps{mail(), spacer(), safari()};
  const QVariantMap styles{{key("Mail"), QVariantMap{{"thickness", 6.0}}}};
  const auto plan =
      planSort(apps, {key("Safari"), kFolder, key("Safari")}, styles, {key("Mail"), kFinder});
  EXPECT_EQ(plan.snapshot, (QVariantMap{
                               {"apps", apps},
                               {"lines", QVariantList{key("Safari"), kFolder}},
                               {"styles", styles},
                               {"managed", QVariantList{key("Mail"), kFinder}},
                           }));
  EXPECT_EQ(planSort(apps, {}, std::nullopt, {}).snapshot["styles"], QVariant(QVariantMap{}));
}

TEST(CategorySort, UndoPlanRefusesADamagedSnapshot) {
  const QVariant damaged[] = {
      QVariant(),
      QVariant(QVariantList{mail()}),
      QVariant(QVariantMap{{"lines", QVariantList{}}}),
      QVariant(QVariantMap{{"apps", mail()}}),
      QVariant(QVariantMap{{"apps", QVariantList{mail(), "Safari"}}}),
  };
  for (const QVariant& s : damaged) EXPECT_FALSE(planUndo(s)) << s.typeName();

  const auto bare = planUndo(QVariantMap{{"apps", QVariantList{mail(), spacer()}}});
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->apps, (QVariantList{mail(), spacer()}));
  EXPECT_TRUE(bare->lines.isEmpty());
  EXPECT_TRUE(bare->styles.isEmpty());
  EXPECT_TRUE(bare->managed.isEmpty());

  const auto illTyped = planUndo(QVariantMap{{"apps", QVariantList{}},
                                             {"lines", QVariantList{key("Mail"), qlonglong(1)}},
                                             {"styles", QVariantList{}},
                                             {"managed", key("Mail")}});
  ASSERT_TRUE(illTyped);
  EXPECT_TRUE(illTyped->lines.isEmpty());
  EXPECT_TRUE(illTyped->styles.isEmpty());
  EXPECT_TRUE(illTyped->managed.isEmpty());
}

// Sort and undo applied through the Dock's domain file in the order the controller uses, so that
// every tile is written and read back as a property list.
class SortThroughFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    DockPrefs::setRestarter([this] { ++restarts; });
  }
  void TearDown() override { DockPrefs::setRestarter(nullptr); }

  PrefsDomain& own() { return Preferences::standard(); }

  void sort(double iconSize) {
    const auto apps = DockPrefs::readApps();
    ASSERT_TRUE(apps);
    DockPrefs::backUpOnce(*apps);
    const auto plan = planSort(*apps, own().stringArrayForKey(kDefaultsKey).value_or(QStringList{}),
                               own().dictionaryForKey(LineStyles::key), DockSpacers::managed());
    own().setObject(CategorySort::undoKey, plan.snapshot);
    DockSpacers::setManaged({});
    DockPrefs::writeApps(plan.sortedApps);
    own().setObject(kDefaultsKey, sortedKeys(plan.lines));
    const QStringList lines = *own().stringArrayForKey(kDefaultsKey);
    DockSpacers::reconcile(DockSpacers::linesNeedingSpace(lines, iconSize), false);
    DockPrefs::restartDock();
  }

  void undo() {
    const auto plan = planUndo(own().objectForKey(CategorySort::undoKey));
    ASSERT_TRUE(plan);
    DockPrefs::writeApps(plan->apps);
    own().setObject(kDefaultsKey, sortedKeys(plan->lines));
    own().setObject(LineStyles::key, plan->styles);
    DockSpacers::setManaged(plan->managed);
    own().removeObject(CategorySort::undoKey);
    DockPrefs::restartDock();
  }

  QVariantList dockOnDisk() {
    return env.readDomainFile(kDockDomain).toMap()["persistent-apps"].toList();
  }

  TempEnv env;
  int restarts = 0;
};

TEST_F(SortThroughFiles, UnknownTileKeysSurviveSortReconcileAndUndo) {
  const QVariantMap exoticMail = exoticApp("Mail", "com.apple.mail");
  const QVariantMap exoticSafari = exoticApp("Safari", "com.apple.Safari");
  const QVariantMap userSpacer{{"tile-data", QVariantMap{{"x", qlonglong(1)}}},
                               {"tile-type", "spacer-tile"},
                               {"GUID", qlonglong(99)}};
  const QVariantList before{exoticMail, userSpacer, notes(), exoticSafari};
  env.writeDomainFile(kDockDomain, QVariantMap{{"persistent-apps", before}, {"tilesize", 32.0}});
  own().setObject(kDefaultsKey, QVariantList{kFolder, key("Notes")});
  own().setObject(LineStyles::key, QVariantMap{{key("Safari"), QVariantMap{{"thickness", 6.0}}}});
  DockSpacers::setManaged({key("Mail")});

  // At 32 points only the 6-point line after Safari needs a spacer.
  sort(32);
  EXPECT_EQ(dockOnDisk(), (QVariantList{exoticSafari, spacer(), exoticMail, notes()}));
  EXPECT_EQ(own().objectForKey(kDefaultsKey),
            QVariant(QVariantList{key("Mail"), key("Safari"), kFinder, kFolder}));
  EXPECT_EQ(DockSpacers::managed(), set({key("Safari")}));
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(env.readDomainFile(kDockDomain).toMap()["tilesize"], QVariant(32.0));
  EXPECT_EQ(plist::readFile(DockPrefs::backupPath()), QVariant(before));

  undo();
  EXPECT_EQ(dockOnDisk(), before);
  EXPECT_EQ(own().objectForKey(kDefaultsKey), QVariant(QVariantList{key("Notes"), kFolder}));
  EXPECT_EQ(DockSpacers::managed(), set({key("Mail")}));
  EXPECT_FALSE(own().objectForKey(CategorySort::undoKey).isValid());
  EXPECT_EQ(restarts, 2);
}
