// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "dock/favorites_sort.h"
#include "settings/regular_file.h"

// A dock's list of desktop ids as the favourites' plans take it (favorites_sort.h): each id with
// its desktop file and category. Shared by the docks whose order is such a list: GNOME Shell's
// favourites and Cinnamon's pinned apps.
namespace kestrelle::DesktopFavorites {

struct Read {
  QList<FavoritesSort::Favorite> favorites;
  // Set when an entry's place holds something that is not a file and `refuseNonFiles` was
  // asked: the path and what stands there. The favourites are then incomplete.
  std::optional<QString> blockedPath;
  RegularFile::Problem blockedBy = RegularFile::Problem::none;
};

// The ids with their desktop files (the first of `dirs` that holds one) and categories. One
// whose file is not found, is too large, cannot be opened or is not UTF-8 text keeps its place:
// the dock shows no such app from it either. A FIFO, a folder or a device where an entry should
// be is never waited on; with `refuseNonFiles` the read stops there naming it (a sort needs the
// category), and otherwise (an undo, which needs none) it keeps its place too.
Read read(const QStringList& ids, const QStringList& dirs, bool refuseNonFiles);

}  // namespace kestrelle::DesktopFavorites
