// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "dock/app_categories.h"
#include "dock/item_key.h"
#include "seed.h"
#include "settings/paths.h"
#include "settings/plist.h"
#include "temp_env.h"

using namespace kestrelle;
using namespace kestrelle::simdock;

namespace {
// Checks the two halves of a first run: seedDockDomain fills in the Dock's preferences and
// seedSimRoot puts app bundles under the simulated root. The two must agree, since the tiles
// written by one name the bundles made by the other. Both may only add: settings, files and
// folders already there have to come through unchanged. Each test makes its TempEnv before it
// seeds or looks up a path.
const QString kDock = QString::fromLatin1(kDockDomain);
}  // namespace

TEST(SimDockSeed, FirstRunWritesADefaultDockWhoseAppsExist) {
  TempEnv env;
  EXPECT_TRUE(Seed::seedDockDomain());
  Seed::seedSimRoot();
  const QVariantMap domain = env.readDomainFile(kDock).toMap();
  EXPECT_EQ(domain["tilesize"], qlonglong(48));
  EXPECT_EQ(domain["orientation"], "bottom");
  const QVariantList tiles = domain["persistent-apps"].toList();
  ASSERT_EQ(tiles.size(), 12);
  QSet<qlonglong> guids;
  // Follows each tile from its URL to the bundle on disk, whose Info.plist must carry the
  // identifier and name the tile claims.
  for (const QVariant& value : tiles) {
    const QVariantMap tile = value.toMap();
    const QVariantMap data = tile["tile-data"].toMap();
    EXPECT_EQ(tile["tile-type"], "file-tile");
    EXPECT_EQ(tile["GUID"].typeId(), QMetaType::LongLong);
    guids.insert(tile["GUID"].toLongLong());
    const QString url = data["file-data"].toMap()["_CFURLString"].toString();
    const std::optional<QString> path = standardizedPath(url);
    ASSERT_TRUE(path) << url.toStdString();
    const std::optional<QVariant> info =
        plist::readFile(Paths::simPath(*path) + "/Contents/Info.plist");
    ASSERT_TRUE(info) << path->toStdString();
    EXPECT_EQ(info->toMap()["CFBundleIdentifier"], data["bundle-identifier"]);
    EXPECT_EQ(info->toMap()["CFBundleName"], data["file-label"]);
  }
  // Twelve distinct values for twelve tiles: no GUID repeats.
  EXPECT_EQ(guids.size(), 12);
  EXPECT_EQ(domain["persistent-others"].toList().size(), 1);
  EXPECT_FALSE(Seed::seedDockDomain());  // nothing left to add
}

TEST(SimDockSeed, SeededAppsCoverEveryCategory) {
  TempEnv env;
  Seed::seedSimRoot();
  QSet<QString> covered;
  for (const Seed::App& app : Seed::apps()) {
    const QString path = QString::fromUtf8(app.macPath);
    EXPECT_TRUE(QFileInfo(Paths::simPath(path)).isDir()) << app.macPath;
    // An app may have no bundle identifier; the grouping then has only its name and path to go by.
    const std::optional<QString> id =
        app.bundleId ? std::optional<QString>(QString::fromUtf8(app.bundleId)) : std::nullopt;
    covered.insert(AppCategories::group(id, QString::fromUtf8(app.name), path));
  }
  for (const QString& category : AppCategories::order())
    EXPECT_TRUE(covered.contains(category)) << category.toStdString();
  // Stays absent although the seeding has run, so there is a bundle without an Info.plist to read.
  EXPECT_FALSE(
      QFileInfo::exists(Paths::simPath("/Applications/Legacy Tool.app/Contents/Info.plist")));
}

TEST(SimDockSeed, NeverOverwritesWhatIsThere) {
  TempEnv env;
  const QString safariInfo = Paths::simPath("/Applications/Safari.app/Contents/Info.plist");
  env.writeRawFile(safariInfo, "mine");
  QDir().mkpath(Paths::simPath("/Applications/Mail.app"));  // a bundle the user emptied
  // An empty list still counts as a value, so it must not be replaced by the default apps.
  env.writeDomainFile(kDock, QVariantMap{{"persistent-apps", QVariantList{}}, {"tilesize", 30.5}});
  EXPECT_TRUE(Seed::seedDockDomain());  // only the orientation was missing
  Seed::seedSimRoot();
  const QVariantMap domain = env.readDomainFile(kDock).toMap();
  EXPECT_EQ(domain["persistent-apps"], QVariantList{});
  EXPECT_EQ(domain["tilesize"], 30.5);
  // This key was missing too, but it is not added to a domain that already exists, whereas a first
  // run writes one entry.
  EXPECT_FALSE(domain.contains("persistent-others"));
  QFile file(safariInfo);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "mine");
  // An existing bundle folder is skipped even when empty; its contents are not filled in.
  EXPECT_TRUE(QDir(Paths::simPath("/Applications/Mail.app")).isEmpty());
}

TEST(SimDockSeed, DamagedDomainFileIsLeftAlone) {
  TempEnv env;
  // A file that cannot be parsed must not be taken for a missing one, or seeding would replace
  // what the user had.
  env.writeRawFile(env.prefsFile(kDock), "<plist>half");
  EXPECT_FALSE(Seed::seedDockDomain());
  QFile file(env.prefsFile(kDock));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "<plist>half");
}
