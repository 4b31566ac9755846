#include <gtest/gtest.h>

#include "dock/category_sort.h"
#include "dock/dock_prefs.h"
#include "dock/dock_spacers.h"
#include "dock/item_key.h"
#include "dock_tiles.h"
#include "settings/line_settings.h"
#include "settings/prefs_store.h"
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
