// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>
#include <utility>
#include <vector>

// Assigns a kept app to one of ten fixed categories: by exact bundle identifier, by identifier
// prefix, by words in its name, then by the category its bundle declares; "Other" when nothing
// places it. Bundles are read from the simulated root on every call; nothing is cached.
namespace kestrelle::AppCategories {

using Pairs = std::vector<std::pair<QString, QString>>;  // (match, category), tested in order

inline constexpr char other[] = "Other";
inline constexpr char tagPrefix[] = "public.app-category.";
inline constexpr char categoryTypeKey[] = "LSApplicationCategoryType";
inline constexpr char bundleIdentifierKey[] = "CFBundleIdentifier";

// The ten category names in the order the sort places the groups.
const QStringList& order();
// Exact, case-sensitive bundle identifier -> category.
const QHash<QString, QString>& byBundle();
const Pairs& byBundlePrefix();
// Lower-case words, matched as substrings of the lower-cased app name.
const Pairs& byName();
// Declared category type ("public.app-category.games") -> category.
const QHash<QString, QString>& byTag();
// Web apps carry their browser's identifier as a prefix; they skip the exact lookup.
const QStringList& webAppPrefixes();

// The category of an app; the path is the Mac path of its bundle.
QString group(const std::optional<QString>& bundleId, const QString& name,
              const std::optional<QString>& path);
// The category of one "persistent-apps" tile.
QString groupOf(const QVariantMap& tile);

// The Info.plist of the bundle at a Mac path, read inside the simulated root; absent when it is
// missing or not a dictionary.
std::optional<QVariantMap> infoPlist(const QString& bundlePath);
// The bundle's CFBundleIdentifier; absent when the bundle or the string is missing.
std::optional<QString> bundleIdentifier(const QString& bundlePath);

}  // namespace kestrelle::AppCategories
