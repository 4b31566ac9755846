// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <gtest/gtest.h>

#include <QDir>

#include "dock/app_categories.h"
#include "dock_tiles.h"
#include "settings/paths.h"
#include "temp_env.h"

using namespace kestrelle;
using namespace dock_tiles;

namespace {
const QString kGames = "public.app-category.games";
}

TEST(AppCategories, TablesOnlyNameTheTenCategories) {
  // Lists are compared here, so the sequence of the categories counts as well as their names.
  EXPECT_EQ(AppCategories::order(),
            (QStringList{"Web", "Communication", "Productivity", "Finance", "IT & Remote", "Media",
                         "Places", "Utilities", "Developer", "Other"}));
  // Distinct identifiers; a duplicate would silently move an app to the later category.
  EXPECT_EQ(AppCategories::byBundle().size(), 79);
  // An exact count, so adding or removing a table entry means changing this number with it.
  EXPECT_EQ(AppCategories::byTag().size(), 15);
  const QStringList& order = AppCategories::order();
  // Ranging over a Qt associative container yields its values, so c is a category here and not an
  // identifier.
  for (const QString& c : AppCategories::byBundle())
    EXPECT_TRUE(order.contains(c)) << c.toStdString();
  for (const QString& c : AppCategories::byTag()) EXPECT_TRUE(order.contains(c)) << c.toStdString();
  for (const auto& [w, c] : AppCategories::byName()) {
    // Names match whatever their case, as "My PLEX Server" shows below, and the table keeps its
    // side of that match in lower case.
    EXPECT_EQ(w, w.toLower());
    EXPECT_TRUE(order.contains(c));
  }
}

TEST(AppCategories, RulesApplyInOrder) {
  TempEnv env;
  // Neither this identifier nor the name Game decides anything, so the Media result expected below
  // has to come from the declared category.
  installBundle("/Applications/Game.app", {{"CFBundleIdentifier", "com.example.game"},
                                           {"LSApplicationCategoryType", kGames}});
  installBundle("/Applications/Odd.app",
                {{"LSApplicationCategoryType", "public.app-category.lifestyle"}});
  installBundle("/Applications/Typed.app", {{"LSApplicationCategoryType", qlonglong(3)}});
  installBundle("/Applications/Spotify Clone.app", {{"LSApplicationCategoryType", kGames}});

  struct Case {
    std::optional<QString> id;
    QString name;
    std::optional<QString> path;
    QString category;
  };
  // Rows with both an identifier and a name show which one wins. com.apple.Terminal named YouTube
  // gives Developer, while a Chrome web app with the same name gives Media, because its identifier
  // settles nothing and the name decides. Rows with an empty name leave the identifier as the one
  // possible source of the result.
  const Case cases[] = {
      {"com.apple.Safari", "Safari", std::nullopt, "Web"},
      {"com.apple.safari", "Safari", std::nullopt, "Other"},         // exact, case-sensitive
      {"com.apple.Terminal", "YouTube", std::nullopt, "Developer"},  // identifier before name
      {"com.google.Chrome.app.abc", "YouTube", std::nullopt, "Media"},
      {"com.google.Chrome.app.abc", "Docs", std::nullopt, "Other"},
      // A web app never takes its browser's category, even with the bare browser identifier
      // as its prefix.
      {"com.apple.Safari.WebApp.x", "Mail", std::nullopt, "Other"},
      {"com.parallels.desktop.console", "Netflix", std::nullopt, "IT & Remote"},
      {"com.ubnt.anything", "", std::nullopt, "IT & Remote"},
      {"com.plex.plexmediaserver", "", std::nullopt, "Media"},
      {"com.apple.shortcuts.droplet.x", "", std::nullopt, "Utilities"},
      {"com.apple.shortcuts", "", std::nullopt, "Utilities"},
      {std::nullopt, "My PLEX Server", std::nullopt, "Media"},
      {std::nullopt, "UniFi Network", std::nullopt, "IT & Remote"},
      {std::nullopt, "QuickBooks Online", std::nullopt, "Finance"},  // quickbooks before quicken
      {std::nullopt, "Microsoft Copilot", std::nullopt, "Productivity"},
      {"com.example.game", "Game", "/Applications/Game.app", "Media"},
      {std::nullopt, "Spotify Clone", "/Applications/Spotify Clone.app", "Media"},  // name first
      {std::nullopt, "Odd", "/Applications/Odd.app", "Other"},      // tag not in the table
      {std::nullopt, "Typed", "/Applications/Typed.app", "Other"},  // tag not a string
      {std::nullopt, "Missing", "/Applications/Missing.app", "Other"},
      {std::nullopt, "Climb", "/../Applications/Game.app", "Other"},  // outside the root
      {std::nullopt, "", std::nullopt, "Other"},
  };
  for (const Case& c : cases) {
    // Every row fails at this same statement, so the identifier and name are printed to tell which
    // one it was.
    EXPECT_EQ(AppCategories::group(c.id, c.name, c.path), c.category)
        << c.id.value_or("-").toStdString() << " " << c.name.toStdString();
  }
}

TEST(AppCategories, TileFallsBackToTheBundleAndItsPath) {
  TempEnv env;
  installBundle("/Applications/Utilities/Terminal.app",
                {{"CFBundleIdentifier", "com.apple.Terminal"}, {"CFBundleName", "Terminal"}});
  installBundle("/Applications/Music Box.app",
                {{"LSApplicationCategoryType", "public.app-category.music"}});
  // The bundle exists but its XML stops in the middle of a key, unlike the Missing row above,
  // where there is no bundle to read.
  env.writeRawFile(Paths::simPath("/Applications/Broken.app/Contents/Info.plist"),
                   "<?xml version=\"1.0\"?><plist><dict><key>CFBundleIdentifier");

  // Builds a tile without a label, so that the name can come only from the path.
  auto bare = [](const QString& name, const QString& folder = "/Applications") {
    QVariantMap tile = app(name, {}, folder);
    // toMap() returns a copy; the label is removed from that copy, which must then be stored back
    // or the tile would keep it.
    QVariantMap data = tile["tile-data"].toMap();
    data.remove("file-label");
    tile["tile-data"] = data;
    return tile;
  };

  QVariantMap terminal = app("Terminal", {}, "/Applications/Utilities");
  EXPECT_EQ(AppCategories::groupOf(terminal), "Developer");  // identifier read from the bundle

  // Named by the path's last component, extension included: "YouTube.app" holds "youtube".
  EXPECT_EQ(AppCategories::groupOf(bare("YouTube")), "Media");
  EXPECT_EQ(AppCategories::groupOf(bare("Music Box")), "Media");  // declared category
  // An Info.plist that does not parse falls through to the remaining tests.
  EXPECT_EQ(AppCategories::groupOf(bare("Broken")), "Other");

  // The tile's own identifier wins over the bundle's.
  QVariantMap labelled = app("Terminal", "com.apple.mail", "/Applications/Utilities");
  // The bundle's com.apple.Terminal would give Developer, so Communication can come only from the
  // tile's own com.apple.mail.
  EXPECT_EQ(AppCategories::groupOf(labelled), "Communication");

  // No URL, no identifier, no label; and tile-data of the wrong type.
  EXPECT_EQ(AppCategories::groupOf(QVariantMap{{"tile-data", QVariantMap{}}}), "Other");
  EXPECT_EQ(AppCategories::groupOf(QVariantMap{{"tile-data", "x"}, {"tile-type", "file-tile"}}),
            "Other");
  // An identifier that is not a string does not end the search: the label Spotify still decides.
  EXPECT_EQ(AppCategories::groupOf(
                QVariantMap{{"tile-data", QVariantMap{{"bundle-identifier", qlonglong(5)},
                                                      {"file-label", "Spotify"}}}}),
            "Media");
}
