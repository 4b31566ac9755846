// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QString>
#include <optional>

namespace kestrelle {

// The Finder is always the Dock's first item and never an element of "persistent-apps".
inline constexpr char kFinderKey[] = "/System/Library/CoreServices/Finder.app";

// The one routine that turns a URL string into an item key, shared by the Dock reader and the
// Dock preferences so that a kept app and its Dock item always agree: the URL standardised as a
// file URL (dot segments removed), then its path, percent escapes decoded and no trailing slash.
// Absent when the string does not parse as a URL or yields no path.
std::optional<QString> standardizedPath(const QString& urlString);

}  // namespace kestrelle
