// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/desktop_favorites.h"

#include <QLoggingCategory>
#include <QStringDecoder>
#include <utility>

#include "dock/desktop_categories.h"
#include "dock/desktop_id.h"

namespace kestrelle::DesktopFavorites {
namespace {

// Turns desktop ids into favourites in the same order, each with its file and category group where
// they can be had. An id is resolved to a path, the file is read under a size limit and checked as
// UTF-8, and its categories pick the group.
Q_LOGGING_CATEGORY(lcEntries, "kestrelle.sort.entries", QtInfoMsg)

// A desktop entry is a few kilobytes; anything this large is not one.
constexpr qint64 kMaxEntryBytes = 1 << 20;

}  // namespace

Read read(const QStringList& ids, const QStringList& dirs, bool refuseNonFiles) {
  Read out;
  for (const QString& id : ids) {
    FavoritesSort::Favorite f{.id = id, .path = DesktopId::resolve(id, dirs), .group = {}};
    if (f.path) {
      RegularFile::Problem problem = RegularFile::Problem::none;
      const std::optional<QByteArray> bytes =
          RegularFile::read(*f.path, kMaxEntryBytes, 0, &problem);
      // Stops before the append: for ids a, b, c with a folder at b, the list holds only a.
      if (refuseNonFiles &&
          (problem == RegularFile::Problem::fifo || problem == RegularFile::Problem::folder ||
           problem == RegularFile::Problem::special)) {
        out.blockedPath = *f.path;
        out.blockedBy = problem;
        return out;
      }
      QStringDecoder utf8(QStringDecoder::Utf8);
      // Converting to QString is what runs the decoder, so hasError() means something only after
      // this.
      const QString text = bytes ? utf8(*bytes) : QString();
      if (!bytes || utf8.hasError()) {
        qCInfo(lcEntries).noquote()
            << *f.path << "is not a readable desktop entry; it keeps its place";
        // Without path and group it looks just like an id whose file was not found.
        f.path.reset();
      } else {
        f.group = DesktopCategories::groupFor(DesktopCategories::categoriesIn(*bytes));
      }
    }
    out.favorites.append(std::move(f));
  }
  return out;
}

}  // namespace kestrelle::DesktopFavorites
