// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "dock_model.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "dock/item_key.h"

namespace kestrelle::simdock {
namespace {

// Turns the Dock's preference domain, a loosely typed map, into a DockConfig of tile size,
// orientation, autohide and an ordered list of entries. Each value is checked for its exact type
// first, and a wrong or missing one falls back to a default or drops just that tile, so damaged
// preferences still give a usable Dock. readDockConfig drives this, passing both tile lists
// through appendTiles and entryOf. The entries then report their own accessibility subrole, length
// and path.
std::optional<QVariantMap> mapOf(const QVariant& value) {
  if (value.typeId() != QMetaType::QVariantMap) return std::nullopt;
  return value.toMap();
}

// Checks the type because QVariant::toString would also turn a number into text.
std::optional<QString> stringOf(const QVariant& value) {
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  return value.toString();
}

std::optional<QString> tileUrl(const QVariantMap& tileData) {
  const std::optional<QVariantMap> fileData = mapOf(tileData.value("file-data"));
  if (!fileData) return std::nullopt;
  std::optional<QString> url = stringOf(fileData->value("_CFURLString"));
  // An empty URL counts as none, so the tile is dropped by entryOf.
  if (!url || url->isEmpty()) return std::nullopt;
  return url;
}

// The name the Dock shows when a tile carries no label: the file name without its extension.
QString nameFromUrl(const QString& url) {
  const std::optional<QString> path = standardizedPath(url);
  if (!path) return {};
  // Only an "app" suffix is removed, in either case: "Foo.Bar.app" gives "Foo.Bar", while
  // "notes.txt" stays whole.
  const QFileInfo info(*path);
  return info.suffix().compare("app", Qt::CaseInsensitive) == 0 ? info.completeBaseName()
                                                                : info.fileName();
}

// One tile of "persistent-apps" or "persistent-others", or nothing when it cannot be shown.
std::optional<DockEntry> entryOf(const QVariant& value, DockEntry::Kind fileKind) {
  const std::optional<QVariantMap> tile = mapOf(value);
  if (!tile) return std::nullopt;
  const QString type = stringOf(tile->value("tile-type")).value_or(QString());
  // Spacers are settled before the tile data is read, since they need no URL. Any other type, even
  // a missing one, is treated as a file tile.
  if (type == QLatin1String("spacer-tile")) return DockEntry{DockEntry::Kind::Spacer, {}, {}};
  if (type == QLatin1String("small-spacer-tile"))
    return DockEntry{DockEntry::Kind::SmallSpacer, {}, {}};
  const QVariantMap tileData = mapOf(tile->value("tile-data")).value_or(QVariantMap());
  const std::optional<QString> url = tileUrl(tileData);
  if (!url) return std::nullopt;
  QString title = stringOf(tileData.value("file-label")).value_or(QString());
  if (title.isEmpty()) title = nameFromUrl(*url);
  return DockEntry{fileKind, title, url};
}

void appendTiles(std::vector<DockEntry>& entries, const QVariant& tiles, DockEntry::Kind kind) {
  if (tiles.typeId() != QMetaType::QVariantList) return;
  for (const QVariant& tile : tiles.toList()) {
    // A tile that can't be shown is skipped; the others keep their order.
    if (std::optional<DockEntry> entry = entryOf(tile, kind)) entries.push_back(std::move(*entry));
  }
}

double tileSizeOf(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double: {
      const double size = value.toDouble();
      // std::clamp would pass NaN through, and infinity would become the largest size; both get
      // the default instead.
      if (!std::isfinite(size)) return Metrics::kDefaultTileSize;
      return std::clamp(size, Metrics::kMinTileSize, Metrics::kMaxTileSize);
    }
    default:
      return Metrics::kDefaultTileSize;
  }
}

// The match is exact, so "Left" or a value that is not a string gives the bottom edge.
Orientation orientationOf(const QVariant& value) {
  const QString text = stringOf(value).value_or(QString());
  if (text == QLatin1String("left")) return Orientation::Left;
  if (text == QLatin1String("right")) return Orientation::Right;
  return Orientation::Bottom;
}

}  // namespace

QString DockEntry::subrole() const {
  switch (kind) {
    case Kind::Finder:
    case Kind::App:
      return QStringLiteral("AXApplicationDockItem");
    case Kind::Spacer:
    case Kind::SmallSpacer:
      return QStringLiteral("AXSpacerDockItem");
    case Kind::Separator:
      return QStringLiteral("AXSeparatorDockItem");
    case Kind::Folder:
      return QStringLiteral("AXFolderDockItem");
    case Kind::Trash:
      return QStringLiteral("AXTrashDockItem");
  }
  return {};
}

// The length along the Dock as a share of one tile: at a tile size of 64, a small spacer takes 32
// and a separator 16.
double DockEntry::lengthInTiles() const {
  switch (kind) {
    case Kind::SmallSpacer:
      return 0.5;
    case Kind::Separator:
      return 0.25;
    default:
      return 1.0;
  }
}

// The order of the push_back calls is the order in the Dock. An empty domain still yields Finder,
// separator and Trash.
DockConfig readDockConfig(const QVariantMap& domain) {
  DockConfig config;
  config.tileSize = tileSizeOf(domain.value("tilesize"));
  config.orientation = orientationOf(domain.value("orientation"));
  // Only a boolean true hides the Dock, as the real Dock reads the key.
  const QVariant autohide = domain.value("autohide");
  // toBool alone would also accept the number 1 or the string "true".
  config.autohide = autohide.typeId() == QMetaType::Bool && autohide.toBool();
  config.entries.push_back(DockEntry{DockEntry::Kind::Finder, QStringLiteral("Finder"),
                                     QString::fromLatin1(kFinderUrl)});
  appendTiles(config.entries, domain.value("persistent-apps"), DockEntry::Kind::App);
  config.entries.push_back(DockEntry{DockEntry::Kind::Separator, {}, {}});
  appendTiles(config.entries, domain.value("persistent-others"), DockEntry::Kind::Folder);
  // Trash has no URL, so macPathOf gives nothing for it.
  config.entries.push_back(DockEntry{DockEntry::Kind::Trash, QStringLiteral("Trash"), {}});
  return config;
}

std::optional<QString> macPathOf(const DockEntry& entry) {
  if (!entry.url) return std::nullopt;
  return standardizedPath(*entry.url);
}

}  // namespace kestrelle::simdock
