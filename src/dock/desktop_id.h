// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// From a desktop id ("org.gnome.Nautilus.desktop", as GNOME Shell names its favourites) to the
// desktop file it stands for, by the freedesktop rules: the `applications` folders of the data
// folders in order, the first that holds the id wins, and an id's dashes may stand for folders
// ("kde-konsole.desktop" may be "applications/kde/konsole.desktop"). The path found is the item
// key of the app, as on Plank, so a line follows the same app from one Dock to the other.
namespace kestrelle::DesktopId {

// The folders to look in, first wins: $XDG_DATA_HOME/applications (~/.local/share when unset or
// relative), then every absolute folder of $XDG_DATA_DIRS (/usr/local/share:/usr/share when
// unset or empty), each once.
QStringList applicationDirs(const QString& dataHome, const QString& dataDirs, const QString& home);
// The same from this process's environment, as Qt reads it (QStandardPaths).
QStringList applicationDirs();

// Whether the string can be a desktop id at all: a file name ending in ".desktop", with no
// folder part, not hidden, no NUL. Anything else never resolves (a "../" would leave the folders).
bool isValid(const QString& id);

// The desktop file of the id in the first folder that holds it; absent when none does or the id
// is not valid. What stands at the path is not checked further than that it exists (a FIFO or a
// folder in an entry's place is found, so that the caller can name it); only folders that
// exist are followed for the id's dashes, so an id with many dashes costs nothing.
std::optional<QString> resolve(const QString& id, const QStringList& dirs);

}  // namespace kestrelle::DesktopId
