// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

// Item keys for a Dock that names its buttons only by the app's name, as GNOME's Dash-to-Dock
// does on the accessibility bus. The key of an app is its desktop file's path, as on Plank, so a
// user's lines follow the same app from one Dock to the other.
namespace kestrelle::DesktopAppKeys {

// One desktop entry on the search path, in the order the search path finds them.
struct Entry {
  QString id;    // the desktop id: its path below applications/, '/' turned into '-'
  QString path;  // the file
  QString name;  // the name the desktop shows for it (localised where the entry is)
};

// The desktop id of a file at `relative` below an applications folder: "kde/org.a.desktop" is
// "kde-org.a.desktop".
QString idOf(const QString& relative);

// The Name the desktop shows from a [Desktop Entry] group: Name[ll_CC], then Name[ll], then Name,
// for a locale such as "de_DE.UTF-8@euro". Empty when there is none or the entry is not text.
QString nameIn(const QByteArray& desktopEntry, const QString& locale);

// The key of each button name, in the order given:
// - a favourite (a desktop id from the Dock's list) whose entry shows that name: its path; the
//   first of several entries with one id on the search path wins, as for the desktop itself;
// - else any entry showing that name (a running app that is no favourite): the first one's path;
// - else "title:" + name: stable across restarts and never a path, since paths start with '/'.
// "Show Applications" and "Trash" are buttons like any other and get title keys that way: they
// stand in the row, so the gap beside them is a gap a line may go in, as beside Plank's docklets.
QStringList keysFor(const QStringList& buttonNames, const QStringList& favoriteIds,
                    const std::vector<Entry>& entries);

}  // namespace kestrelle::DesktopAppKeys
