#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QPainter;

// The one drawing of a line: a capsule with round ends, as the line windows, their masks, the
// edit zones' preview and the panel's preview all draw it, so that a line looks the same wherever
// it is shown.
namespace kestrelle::Capsule {

// A line `thickness` across and `length` long, centred on `mid` (upright when `upright`, as on a
// horizontal Dock), its starting edge moved onto a device pixel so that a hairline lights whole
// pixels.
QRectF rect(QPointF mid, double thickness, double length, bool upright, double devicePixelRatio);

// Its outline: the rectangle with its short sides rounded.
QPainterPath path(const QRectF& rect);

void paint(QPainter& painter, const QRectF& rect, const QColor& color);

}  // namespace kestrelle::Capsule
