// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// What plasmashell keeps of its panels in ~/.config/plasma-org.kde.plasma.desktop-appletsrc, as
// far as a reader of its task managers needs it. The file is KConfig's: groups named by a path of
// bracketed parts ("[Containments][7][Applets][9][Configuration][General]"), keys with values in
// KConfig's escapes, lists separated by commas. Plasma rewrites it on every drag of a launcher, so
// it is read whole each time and never trusted further than it parses.
namespace kestrelle::Plasma {

// The edge a panel stands on, as Plasma numbers its locations.
enum class Edge { None, Top, Bottom, Left, Right };
// Along which axis a panel on this edge lays out its launchers.
bool horizontal(Edge edge);

// One Icons-only Task Manager or Task Manager applet on a panel.
struct TaskManager {
  int containment = 0;  // the panel's containment number
  int applet = 0;
  Edge edge = Edge::None;
  int screen = -1;        // lastScreen of the containment; -1 where it says none
  QStringList launchers;  // as the applet stores them: applications:ID, file:///PATH, ...
  bool operator==(const TaskManager&) const = default;
};

// The file's name below the user's configuration folder.
inline constexpr char kAppletsrcName[] = "plasma-org.kde.plasma.desktop-appletsrc";
// Larger than any appletsrc of a real desktop: a file past it is not read.
inline constexpr qsizetype kMaxAppletsrcBytes = 4 * 1024 * 1024;

// Every task manager of the file, in the order of their containments and applets (the panel's
// containment number first). Groups, keys and values that do not parse are passed over; a
// containment without a location counts as standing on no edge. Empty where none is found.
std::vector<TaskManager> taskManagers(const QByteArray& appletsrc);

// A KConfig value with its escapes undone (\s \t \n \r \\ and \xHH).
QString unescaped(const QByteArray& value);
// A KConfig list as written: commas separate, "\," is a comma within an entry.
QStringList listOf(const QString& value);

// The desktop file a launcher stands for: an applications: desktop id resolved in the folders
// given (DesktopId::applicationDirs()), a file: URL of a .desktop file taken as its path. Absent
// for anything else (a preferred:// app, a URL that is no desktop file) and for ids that no
// folder holds.
std::optional<QString> launcherFile(const QString& launcher, const QStringList& applicationDirs);

}  // namespace kestrelle::Plasma
