// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "icons/app_icon.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <optional>

#include "settings/paths.h"
#include "settings/regular_file.h"

namespace kestrelle::AppIcon {

namespace {
constexpr char kFinder[] = "/System/Library/CoreServices/Finder.app";
// An app's picture is a few hundred kilobytes at most; anything far bigger is not one.
constexpr qint64 kMaxIconBytes = 16 * 1024 * 1024;
}  // namespace

QPixmap bundleIcon(const QString& macPath) {
  const QString bundle = Paths::simPath(macPath);
  QPixmap icon;
  if (bundle.isEmpty()) return icon;
  // Read here rather than by QPixmap::load, which would block on a FIFO in the file's place.
  const std::optional<QByteArray> bytes =
      RegularFile::read(bundle + QStringLiteral("/Contents/Resources/icon.png"), kMaxIconBytes);
  // Data that does not decode leaves the pixmap null, just like a missing file, so paint() falls
  // back to the tile.
  if (bytes) icon.loadFromData(*bytes);
  return icon;
}

QString titleOf(const QString& macPath) {
  QString name = QFileInfo(macPath).fileName();
  // The match is case-sensitive, and a path ending in a slash has an empty file name, hence an
  // empty title.
  if (name.endsWith(QLatin1String(".app"))) name.chop(4);
  return name;
}

QColor tileColour(const QString& title) {
  // FNV-1a over the UTF-16 code units: qHash is seeded per process.
  quint32 hash = 2166136261u;
  for (const QChar c : title) {
    hash ^= c.unicode();
    hash *= 16777619u;
  }
  // Only the hue varies, from 0 to 359; an empty title skips the loop and gets 2166136261 % 360 =
  // 61.
  return QColor::fromHsv(int(hash % 360), 150, 200);
}

void paintTile(QPainter& painter, const QRectF& rect, const QString& title, bool finder) {
  const QColor colour = finder ? QColor(58, 140, 230) : tileColour(title);
  QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
  fill.setColorAt(0, colour.lighter(125));
  fill.setColorAt(1, colour.darker(115));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  QPainterPath tile;
  tile.addRoundedRect(rect, rect.width() * 0.225, rect.width() * 0.225);
  painter.drawPath(tile);

  const QString initial = title.isEmpty() ? QStringLiteral("?") : title.left(1).toUpper();
  QFont font = painter.font();
  font.setBold(true);
  // The floor keeps the pixel size positive, as Qt requires: height 48 gives 26, height 8 gives 4,
  // raised to 6.
  font.setPixelSize(std::max(6, int(rect.height() * 0.55)));
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(rect, Qt::AlignCenter, initial);
  painter.restore();
}

void paint(QPainter& painter, const QRectF& rect, const QString& macPath) {
  const QPixmap icon = bundleIcon(macPath);
  if (!icon.isNull()) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Fills the whole rectangle, so a picture of other proportions is stretched.
    painter.drawPixmap(rect, icon, QRectF(icon.rect()));
    painter.restore();
    return;
  }
  // Only this exact path gets the fixed blue.
  paintTile(painter, rect, titleOf(macPath), macPath == QLatin1String(kFinder));
}

}  // namespace kestrelle::AppIcon
