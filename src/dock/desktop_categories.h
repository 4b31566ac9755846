// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "settings/regular_file.h"

// A launcher's category from its desktop entry: the "Categories" key of the [Desktop Entry]
// group, in freedesktop's registered names, mapped onto the categories the sort already groups
// by. An entry that is missing, unreadable or names nothing known falls into "Other", as an app
// without a category does on the simulated Dock.
namespace kestrelle::DesktopCategories {

// The categories the entry lists, in its order: only the plain key of the [Desktop Entry] group
// (a localised "Categories[de]" or a key of another group is not it), split at ';', empty parts
// dropped. Empty when the entry has no such key or is not text.
QStringList categoriesIn(const QByteArray& desktopEntry);

// The sort's category for a list of freedesktop categories. An additional category (WebBrowser,
// Email, TerminalEmulator...) says more than a main one and decides first, in the order listed;
// then the first main category that maps. Names are case-sensitive; "X-" names never match.
QString groupFor(const QStringList& categories);

// groupFor(categoriesIn(...)) of the file at the path; "Other" when it cannot be read, with what
// was in the way in *problem. Files larger than a desktop entry can reasonably be are not read,
// and nothing but a regular file (a link to one included) is opened.
QString groupOfFile(const QString& path, RegularFile::Problem* problem = nullptr);

}  // namespace kestrelle::DesktopCategories
