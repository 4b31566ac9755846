// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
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

// Checks how Dock apps are grouped by category with lines between the groups, and how that sort is
// undone. planSort takes the tiles, stored lines, styles and managed keys and returns the sorted
// tiles, the new lines and a snapshot of the earlier state. planUndo reads such a snapshot back
// into an UndoPlan, and mergeUndo combines the plan with the present tiles, lines and styles so
// that later additions survive. The tests pass plain values in and compare the values that come
// out.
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
// Terminal sits in a subfolder, so a test that names this tile by key has to pass the same folder
// to key().
QVariantMap terminal() {
  return app("Terminal", "com.apple.Terminal", "/Applications/Utilities");
}
QVariantMap chrome() {
  return app("Chrome", "com.google.Chrome");
}

// Lines are compared as sets, so neither their order nor a repeated key matters.
QSet<QString> set(const QStringList& l) {
  return QSet<QString>(l.cbegin(), l.cend());
}

}  // namespace

TEST(CategorySort, RegroupsInCategoryOrderWithALineBetweenGroups) {
  TempEnv env;  // the categoriser may look for bundles
  const QVariantList apps{mail(), safari(), notes(), spacer(), terminal(), chrome()};
  const QStringList stored{key("Terminal", "/Applications/Utilities"), kFolder, "title:Trash",
                           kFolder};
  // Within a category the input order holds: Safari is second and Chrome sixth in the input, and
  // they end up side by side in that order. A line is stored under the key of the tile it follows,
  // so the group ends Chrome, Mail and Notes each get one, the Finder gets the first, and the
  // spacer is dropped.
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
  // Compare the first two rows for stored lines: the one after Safari goes because Safari is among
  // the sorted apps, while the one after Mail stays in the empty list because no such app was
  // sorted. The Finder's line is present in every row, even without apps.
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
  // Mail is first in the input but ends last, since its category is unknown to the order. Safari
  // and Notes share "Other", so the only line between groups follows Notes.
  EXPECT_EQ(names(plan.sortedApps), (QStringList{"Safari", "Notes", "Mail"}));
  EXPECT_EQ(plan.lines, set({kFinder, key("Notes")}));
}

TEST(CategorySort, SnapshotHoldsEverythingTheSortChanges) {
  TempEnv env;
  const QVariantList apps{mail(), spacer(), safari()};
  const QVariantMap styles{{key("Mail"), QVariantMap{{"thickness", 6.0}}}};
  const auto plan =
      planSort(apps, {key("Safari"), kFolder, key("Safari")}, styles, {key("Mail"), kFinder});
  // The keys are stored as lists and compared in order, so they must come out in a fixed order,
  // with the repeated Safari key kept once. "sortedLines" records the result of the sort, not the
  // state before it: undo needs it to tell lines drawn by the sort from lines added later.
  EXPECT_EQ(plan.snapshot, (QVariantMap{
                               {"apps", apps},
                               {"lines", QVariantList{key("Safari"), kFolder}},
                               {"styles", styles},
                               {"managed", QVariantList{key("Mail"), kFinder}},
                               {"sortedLines", QVariantList{key("Safari"), kFinder, kFolder}},
                           }));
  // Absent styles are recorded as an empty map, so the entry exists either way.
  EXPECT_EQ(planSort(apps, {}, std::nullopt, {}).snapshot["styles"], QVariant(QVariantMap{}));
}

TEST(CategorySort, UndoPlanRefusesADamagedSnapshot) {
  // The apps are the one part undo cannot do without. They must be a list made up of maps, and a
  // single stray string refuses the whole snapshot.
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

  // Optional parts of the wrong type read as empty instead of failing the plan. One number among
  // the line keys is enough to empty that list.
  const auto illTyped = planUndo(QVariantMap{{"apps", QVariantList{}},
                                             {"lines", QVariantList{key("Mail"), qlonglong(1)}},
                                             {"styles", QVariantList{}},
                                             {"managed", key("Mail")}});
  ASSERT_TRUE(illTyped);
  EXPECT_TRUE(illTyped->lines.isEmpty());
  EXPECT_TRUE(illTyped->styles.isEmpty());
  EXPECT_TRUE(illTyped->managed.isEmpty());
  EXPECT_FALSE(illTyped->sortedLines) << "no sorted lines named: no line counts as added";
}

TEST(CategorySort, UndoKeepsWhatWasAddedSinceTheSort) {
  // Apps by name, "_" a spacer; the Dock's lists before the sort and now, and what undo writes.
  struct Case {
    const char* name;
    QStringList snapshot;
    std::optional<QStringList> now;
    QStringList restored;
  };
  // An app missing from the snapshot is placed after the app it now follows. With Safari, Maps,
  // Notes, Mail in the Dock, Maps follows Safari, so Mail, Safari, Notes becomes Mail, Safari,
  // Maps, Notes. Music in "two in a row" follows Maps, itself just placed, which keeps the pair in
  // order. A spacer behind the neighbour is stepped over, so the new app does not come between the
  // two.
  const Case cases[] = {
      {"nothing added",
       {"Mail", "_", "Safari"},
       QStringList{"Safari", "Mail", "_"},
       {"Mail", "_", "Safari"}},
      {"after its neighbour",
       {"Mail", "Safari", "Notes"},
       QStringList{"Safari", "Maps", "Notes", "Mail"},
       {"Mail", "Safari", "Maps", "Notes"}},
      {"after its neighbour's spacer",
       {"Mail", "_", "Safari"},
       QStringList{"Safari", "Mail", "_", "Maps"},
       {"Mail", "_", "Maps", "Safari"}},
      {"first in the Dock follows the Finder and its spacer",
       {"_", "Mail", "Safari"},
       QStringList{"Maps", "Safari", "Mail"},
       {"_", "Maps", "Mail", "Safari"}},
      {"two in a row",
       {"Mail", "Safari"},
       QStringList{"Safari", "Maps", "Music", "Mail"},
       {"Mail", "Safari", "Maps", "Music"}},
      {"removed since: back as before",
       {"Mail", "Safari"},
       QStringList{"Safari"},
       {"Mail", "Safari"}},
      {"a spacer added since is not an app",
       {"Mail", "Safari"},
       QStringList{"Safari", "_", "Mail"},
       {"Mail", "Safari"}},
      {"unreadable Dock", {"Mail", "=", "Safari"}, std::nullopt, {"Mail", "=", "Safari"}},
  };
  for (const Case& c : cases) {
    CategorySort::UndoPlan snapshot;
    snapshot.apps = fromNames(c.snapshot);
    snapshot.managed = {key("Mail")};
    // No value means the present Dock could not be read, which differs from an empty Dock; the
    // snapshot's apps then come back as they were.
    const std::optional<QVariantList> now =
        c.now ? std::optional<QVariantList>(fromNames(*c.now)) : std::nullopt;
    const auto merged = CategorySort::mergeUndo(snapshot, now, {}, {});
    EXPECT_EQ(names(merged.apps), c.restored) << c.name;
    EXPECT_EQ(merged.managed, set({key("Mail")})) << c.name;
  }

  // A tile without a key is known by its whole value, even one holding a real that is not a
  // number (which is not equal to itself).
  const QVariantMap noUrl{{"tile-data", QVariantMap{{"file-label", "Vivaldi"}}},
                          {"scale", qQNaN()},
                          {"tile-type", "file-tile"}};
  CategorySort::UndoPlan withTile;
  withTile.apps = {mail(), noUrl};
  // With plain equality the tile would not match its own copy in the snapshot, would pass for a
  // new app and would be added again, giving Mail, Vivaldi, Vivaldi.
  EXPECT_EQ(names(CategorySort::mergeUndo(withTile, QVariantList{noUrl, mail()}, {}, {}).apps),
            (QStringList{"Mail", "Vivaldi"}));
}

TEST(CategorySort, UndoKeepsLinesAddedSinceTheSortWithTheirStyles) {
  const QVariantMap red{{"color", "#FF3B30FF"}}, blue{{"color", "#007AFFFF"}};
  CategorySort::UndoPlan snapshot;
  snapshot.lines = set({key("Safari"), kFolder});
  snapshot.styles = {{key("Safari"), red}, {key("Maps"), red}, {key("Music"), red}};
  snapshot.sortedLines = set({kFinder, key("Chrome"), kFolder});
  // Since the sort: Chrome's line got a style, the folder's line went, lines after Maps (blue)
  // and Music (no style) came.
  const QSet<QString> now = set({kFinder, key("Chrome"), key("Maps"), key("Music")});
  const QVariantMap stylesNow{{key("Chrome"), blue}, {key("Maps"), blue}, {key("Safari"), blue}};

  // Lines present now but not in sortedLines count as added: Maps and Music. They join the
  // snapshot's Safari and folder lines, so the folder's line returns although it was removed
  // since. The lines after the Finder and Chrome came from the sort and go.
  const auto merged = CategorySort::mergeUndo(snapshot, std::nullopt, now, stylesNow);
  EXPECT_EQ(merged.lines, set({key("Safari"), kFolder, key("Maps"), key("Music")}));
  // A restored line takes its style from the snapshot, so Safari is red despite being blue now. An
  // added line takes its present style: Maps is blue, and Music has none although the snapshot
  // holds a red one for it. Chrome's style goes with its line.
  EXPECT_EQ(merged.styles, (QVariantMap{{key("Safari"), red}, {key("Maps"), blue}}));

  // A snapshot that does not name the sorted lines restores its own lines and styles only.
  snapshot.sortedLines.reset();
  // Without that list, Maps and Music cannot be told from lines the sort drew, so neither is kept.
  const auto old = CategorySort::mergeUndo(snapshot, std::nullopt, now, stylesNow);
  EXPECT_EQ(old.lines, snapshot.lines);
  EXPECT_EQ(old.styles, snapshot.styles);
}
