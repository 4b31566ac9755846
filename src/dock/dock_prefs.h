// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

// The one place that touches the Dock's own preference domain: its ordered list of kept apps
// ("persistent-apps"), the item key of one tile, the spacer test, the one-time backup of the list
// and the restart that makes the Dock pick up a rewritten list.
//
// A tile is kept whole as a QVariantMap: keys this code does not name are never dropped,
// reordered or retyped, so a tile that is only moved keeps every key and value it had.
namespace kestrelle::DockPrefs {

inline constexpr char appsKey[] = "persistent-apps";
inline constexpr char tileTypeKey[] = "tile-type";
inline constexpr char tileDataKey[] = "tile-data";
inline constexpr char fileDataKey[] = "file-data";
inline constexpr char urlStringKey[] = "_CFURLString";
inline constexpr char bundleIdentifierKey[] = "bundle-identifier";
inline constexpr char fileLabelKey[] = "file-label";
inline constexpr char spacerType[] = "spacer-tile";
inline constexpr char smallSpacerType[] = "small-spacer-tile";
inline constexpr char backupFolder[] = "Kestrelle";
inline constexpr char backupFileName[] = "persistent-apps-before-spacers.plist";

// The list as the Dock keeps it, or absent when the value is not an array of dictionaries.
std::optional<QVariantList> appsFrom(const QVariant& value);

// Synchronises the Dock's domain, then copies "persistent-apps"; absent when missing or when it
// has another shape (callers then change nothing).
std::optional<QVariantList> readApps();

// Replaces "persistent-apps" and synchronises the domain. False when the list could not be
// written, in which case the domain keeps the list it had.
bool writeApps(const QVariantList& apps);

// The tile's item key: the standardised path of tile-data/file-data/_CFURLString, the same
// routine the Dock reader uses. Absent when any step of that path is missing or ill-typed.
std::optional<QString> keyOf(const QVariantMap& tile);
std::optional<QString> keyOf(const QVariant& tile);

// True when "tile-type" is exactly "spacer-tile" or "small-spacer-tile".
bool isSpacer(const QVariantMap& tile);
bool isSpacer(const QVariant& tile);

// The only spacer the system creates: an empty tile-data and the small spacer type, nothing else.
QVariantMap newSpacerTile();

// <Application Support>/Kestrelle/persistent-apps-before-spacers.plist
QString backupPath();

// Writes the list as an XML property list unless the backup already exists. The write is atomic:
// a torn file would count as an existing backup and block every later one. Failures are silent.
void backUpOnce(const QVariantList& apps);

// Asks the Dock to restart so that it reads the rewritten list. The core cannot reach the
// operating system, so the program installs the restarter; until then this does nothing.
void restartDock();
void setRestarter(std::function<void()> restarter);

}  // namespace kestrelle::DockPrefs
