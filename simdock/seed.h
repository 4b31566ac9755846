// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QString>
#include <QVariantList>
#include <vector>

// The first-run contents of the simulated Mac: a default Dock of well-known apps, and app bundles
// in the simulated root that cover every app category the sort knows, plus a few awkward ones.
namespace kestrelle::simdock::Seed {

struct App {
  const char* macPath;      // e.g. "/Applications/Mail.app"
  const char* bundleId;     // CFBundleIdentifier; null for a bundle without an Info.plist
  const char* name;         // CFBundleName, and the Dock label
  const char* categoryTag;  // LSApplicationCategoryType, or null when the app declares none
  bool inDefaultDock;
};

// Every seeded bundle; the apps of the default Dock in Dock order.
const std::vector<App>& apps();

// The default "persistent-apps" and "persistent-others" tiles, shaped as the Dock writes them.
QVariantList defaultPersistentApps();
QVariantList defaultPersistentOthers();

// Writes the default Dock into the Dock's domain when it has no "persistent-apps" yet, and a tile
// size and orientation when those are missing. A domain file that exists but cannot be read is
// left alone. True when anything was written.
bool seedDockDomain();

// Creates each seeded bundle (and the default folder) under the simulated root when nothing is
// at its path yet; existing files and folders are never touched.
void seedSimRoot();

}  // namespace kestrelle::simdock::Seed
