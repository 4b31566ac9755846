// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <gtest/gtest.h>

#include <cmath>

#include "dock_model.h"

using namespace kestrelle::simdock;
using Kind = DockEntry::Kind;

namespace {

// Builds Dock preferences as nested maps and checks what readDockConfig makes of them: the ordered
// entries, the tile size and the orientation. The helpers make single tiles, and an invalid
// QVariant for the label or type leaves that key out, which is a different case from a value of
// the wrong type. Bad input must never fail the whole read: a bad tile is dropped, and a bad
// setting falls back to its default.
QVariantMap fileTile(const QString& url, const QVariant& label = QVariant(),
                     const QVariant& type = "file-tile") {
  QVariantMap tileData{{"file-data", QVariantMap{{"_CFURLString", url}, {"_CFURLStringType", 15}}}};
  if (label.isValid()) tileData.insert("file-label", label);
  QVariantMap tile{{"tile-data", tileData}};
  if (type.isValid()) tile.insert("tile-type", type);
  return tile;
}

// Carries no file data, so the type string alone has to make it a spacer.
QVariantMap spacer(const QString& type) {
  return {{"tile-data", QVariantMap{}}, {"tile-type", type}};
}

std::vector<Kind> kinds(const DockConfig& config) {
  std::vector<Kind> out;
  for (const DockEntry& e : config.entries) out.push_back(e.kind);
  return out;
}

}  // namespace

// Finder, the separator and Trash are not in the domain; the reader adds them. Apps go between
// Finder and the separator, the others between the separator and Trash.
TEST(SimDockModel, ItemsFollowTheDocksOrder) {
  const QVariantMap domain{
      {"persistent-apps",
       QVariantList{fileTile("file:///Applications/Mail.app/", "Post"), spacer("spacer-tile"),
                    fileTile("file:///Applications/Visual%20Studio%20Code.app/"),
                    spacer("small-spacer-tile")}},
      {"persistent-others",
       QVariantList{fileTile("file:///Users/ann/Downloads/", QVariant(), "directory-tile")}}};
  const DockConfig config = readDockConfig(domain);
  ASSERT_EQ(kinds(config),
            (std::vector<Kind>{Kind::Finder, Kind::App, Kind::Spacer, Kind::App, Kind::SmallSpacer,
                               Kind::Separator, Kind::Folder, Kind::Trash}));
  const auto& e = config.entries;
  EXPECT_EQ(e[0], (DockEntry{Kind::Finder, "Finder",
                             QString("file:///System/Library/CoreServices/Finder.app/")}));
  EXPECT_EQ(e[1].title, "Post");  // the label wins over the bundle name
  EXPECT_EQ(e[1].url, "file:///Applications/Mail.app/");
  // Without a label the title comes from the URL: the last path part, percent-decoded and without
  // .app.
  EXPECT_EQ(e[3].title, "Visual Studio Code");
  EXPECT_EQ(e[6].title, "Downloads");
  EXPECT_EQ(e[7].title, "Trash");
  // The two spacers, the separator and Trash point at no file, and their URL must be absent rather
  // than empty.
  for (std::size_t i : {2, 4, 5, 7}) EXPECT_FALSE(e[i].url) << i;

  const QStringList subroles = {
      "AXApplicationDockItem", "AXApplicationDockItem", "AXSpacerDockItem", "AXApplicationDockItem",
      "AXSpacerDockItem",      "AXSeparatorDockItem",   "AXFolderDockItem", "AXTrashDockItem"};
  // Lengths are in tile sizes: at a tile size of 48 the small spacer takes 24 points and the
  // separator 12.
  const std::vector<double> lengths = {1, 1, 1, 1, 0.5, 0.25, 1, 1};
  for (std::size_t i = 0; i < e.size(); ++i) {
    EXPECT_EQ(e[i].subrole(), subroles[int(i)]) << i;
    EXPECT_EQ(e[i].lengthInTiles(), lengths[i]) << i;
  }
  // The path is decoded and loses the slash that ends the URL.
  EXPECT_EQ(macPathOf(e[3]), "/Applications/Visual Studio Code.app");
}

TEST(SimDockModel, MalformedTilesAreSkippedAndTheRestShown) {
  // Of these fourteen values the first ten give no entry, and the last four do because they have a
  // usable URL. The type matters only when it names a known kind.
  const QVariantList apps{
      "a string",
      qlonglong(7),
      QVariantList{fileTile("file:///Applications/Nested.app/")},
      QVariantMap{},
      QVariantMap{{"tile-type", "file-tile"}},
      QVariantMap{{"tile-type", "file-tile"}, {"tile-data", "oops"}},
      QVariantMap{{"tile-data", QVariantMap{{"file-data", "oops"}}}},
      fileTile(""),
      QVariantMap{{"tile-data", QVariantMap{{"file-data", QVariantMap{{"_CFURLString", 3}}}}}},
      spacer("Spacer-Tile"),                                           // not a spacer, and no URL
      fileTile("file:///Applications/Kept.app/", qlonglong(5)),        // label of the wrong type
      fileTile("file:///Applications/Odd.app/", "Odd", "weird-tile"),  // unknown type with a URL
      fileTile("file:///Applications/Typeless.app/", "Typeless", QVariant()),
      fileTile("file:///Applications/NumberType.app/", "NumberType", qlonglong(1)),
  };
  const DockConfig config = readDockConfig({{"persistent-apps", apps}, {"persistent-others", "x"}});
  QStringList titles;
  for (const DockEntry& e : config.entries) titles << e.title;
  // The empty title is the separator's. Kept takes its title from the URL because its label is a
  // number, not text.
  EXPECT_EQ(titles, (QStringList{"Finder", "Kept", "Odd", "Typeless", "NumberType", "", "Trash"}));

  // A value that is not a list counts as an empty one, which leaves just the three fixed entries.
  for (const QVariant& notAList :
       {QVariant("x"), QVariant(QVariantMap{{"a", 1}}), QVariant(true)}) {
    EXPECT_EQ(kinds(readDockConfig({{"persistent-apps", notAList}})),
              (std::vector<Kind>{Kind::Finder, Kind::Separator, Kind::Trash}));
  }
}

TEST(SimDockModel, TileSizeAndOrientationFallBackToDefaults) {
  // Numbers are clamped to 16 to 128, so 8 becomes 16 and 500 becomes 128. Text, booleans, lists,
  // NaN and minus infinity are not sizes and give 48; minus infinity is not clamped to 16.
  const std::vector<std::pair<QVariant, double>> sizes = {
      {QVariant(), 48}, {qlonglong(64), 64},  {40.5, 40.5}, {qlonglong(8), 16},
      {500.0, 128},     {"64", 48},           {true, 48},   {std::nan(""), 48},
      {-HUGE_VAL, 48},  {QVariantList{}, 48}, {1e12, 128},  {qlonglong(1e15), 128},
  };
  for (const auto& [value, expected] : sizes) {
    QVariantMap domain;
    // The invalid QVariant stands for a key that is absent.
    if (value.isValid()) domain.insert("tilesize", value);
    EXPECT_EQ(readDockConfig(domain).tileSize, expected) << value.toString().toStdString();
  }
  // The match is exact and case-sensitive, so "Left" falls back to the bottom just as the unknown
  // "top" does.
  const std::vector<std::pair<QVariant, Orientation>> orientations = {
      {QVariant(), Orientation::Bottom},   {"bottom", Orientation::Bottom},
      {"left", Orientation::Left},         {"right", Orientation::Right},
      {"Left", Orientation::Bottom},       {"top", Orientation::Bottom},
      {qlonglong(1), Orientation::Bottom},
  };
  for (const auto& [value, expected] : orientations) {
    QVariantMap domain;
    if (value.isValid()) domain.insert("orientation", value);
    EXPECT_EQ(readDockConfig(domain).orientation, expected) << value.toString().toStdString();
  }
}
