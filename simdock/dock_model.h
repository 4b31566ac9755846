// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>
#include <vector>

#include "layout.h"

// What the simulated Dock shows, read from its preference domain at launch.
namespace kestrelle::simdock {

inline constexpr char kFinderUrl[] = "file:///System/Library/CoreServices/Finder.app/";

struct DockEntry {
  enum class Kind { Finder, App, Spacer, SmallSpacer, Separator, Folder, Trash };
  Kind kind = Kind::App;
  QString title;
  std::optional<QString> url;  // what the item reports as its URL; absent when it has none

  QString subrole() const;
  double lengthInTiles() const;  // 1, or 0.5 for a small spacer, 0.25 for the separator
  bool operator==(const DockEntry&) const = default;
};

struct DockConfig {
  std::vector<DockEntry> entries;  // Finder, kept apps and spacers, separator, folders, Trash
  double tileSize = Metrics::kDefaultTileSize;
  Orientation orientation = Orientation::Bottom;
  bool autohide = false;  // slides off its edge until the pointer touches that edge
};

// Reads "persistent-apps", "persistent-others", "tilesize", "orientation" and "autohide" from the
// Dock's domain. Malformed values never fail the whole: a tile that cannot be shown is skipped, a
// bad tile size or orientation falls back to its default.
DockConfig readDockConfig(const QVariantMap& domain);

// The Mac path of the file an entry's URL names (the bundle of an app), or absent.
std::optional<QString> macPathOf(const DockEntry& entry);

}  // namespace kestrelle::simdock
