// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "plank_rig.h"

#include <QPointF>
#include <QRectF>
#include <cmath>

#include "overlay/geometry.h"

using namespace kestrelle;

// Starts Plank and Kestrelle for a test and measures whether Kestrelle's line windows stand in the
// gaps between Plank's icons. The start calls poll until a condition holds or time runs out.
// offGaps does the measuring from a fresh read of the items, and centredInGaps and startKestrelle
// succeed when its text is empty.
PlankReader::PlankReader(PlankDesktop& plank)
    : plank_(plank), bus_(plank.bus()), client_(bus_, &settings_) {}

std::optional<std::vector<DockItem>> PlankReader::items() {
  QCoreApplication::processEvents();
  return client_.readItems();
}

bool PlankReader::startPlank(std::chrono::milliseconds timeout) {
  plank_.startPlank();
  return Desktop::waitFor(
      [&] {
        const std::optional<std::vector<DockItem>> read = client_.readItems();
        return read && !read->empty();
      },
      timeout);
}

std::optional<std::string> WatchedPlank::start() {
  // The settings must be written before Plank is started; nullopt means every step succeeded.
  if (!plank.ok()) return "no display or no bus";
  if (!plank.atBottom()) return "Plank's settings could not be written";
  if (!reader.startPlank()) return "Plank did not answer";
  return std::nullopt;
}

bool PlankReader::startKestrelle(const QStringList& keys, std::chrono::milliseconds timeout) {
  plank_.startKestrelle(keys);
  return Desktop::waitFor([&] { return centredInGaps(keys); }, timeout);
}

bool PlankReader::centredInGaps(const QStringList& keys) {
  return offGaps(keys).isEmpty();
}

QString PlankReader::offGaps(const QStringList& keys) {
  const std::optional<std::vector<DockItem>> read = items();
  // A gap needs two icons. The text is not empty, so a failed read never counts as centred, even
  // without keys.
  if (!read || read->size() < 2) return QStringLiteral("Plank gave no items");
  const bool alongX = Geometry::isHorizontal(*read);
  auto text = [](const QRectF& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
  };
  QStringList off;
  for (const QString& key : keys) {
    const std::optional<QRect> line = plank_.desktop().windowGeometry("kestrelle-line " + key);
    if (!line) {
      off.append(key + ": no line window shows");
      continue;
    }
    // QRectF keeps the half pixel: x 100 and width 5 give 102.5, where QRect's own centre gives
    // 102.
    const QPointF middle = QRectF(*line).center();
    QString seen = key + ": no item";
    // The last item has no gap after it, so a key found only there keeps "no item".
    for (std::size_t i = 0; i + 1 < read->size(); ++i) {
      if ((*read)[i].key != key) continue;
      const QRectF a = (*read)[i].frame;
      const QRectF b = (*read)[i + 1].frame;
      const double gap = alongX ? (a.right() + b.left()) / 2 : (a.bottom() + b.top()) / 2;
      const double along = alongX ? middle.x() : middle.y();
      const double across = alongX ? middle.y() - a.center().y() : middle.x() - a.center().x();
      // With icon edges at 100 and 110 the gap is 105: a line centred at 106 still passes, one at
      // 106.5 does not.
      seen = std::abs(along - gap) <= 1.0 && std::abs(across) <= 1.5
                 ? QString()
                 : QStringLiteral("%1: line at %2 between %3 and %4")
                       .arg(key, text(QRectF(*line)), text(a), text(b));
    }
    if (!seen.isEmpty()) off.append(seen);
  }
  return off.join("; ");
}
