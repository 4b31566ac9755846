#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRectF>

class QPainter;
class QPalette;

// The pictures and colours of the welcome window that a Mac takes from its system: our own
// vector drawings, so they stay sharp at every device pixel ratio.
namespace kestrelle::WelcomePaint {

// `base` at a size in pixels and a weight: the welcome window's pictures are laid out in pixels.
QFont pixelFont(const QFont& base, int pixels, QFont::Weight weight);
// The system's green of a completed step.
QColor green();
// Secondary text: the window's text colour at half strength.
QColor secondary(const QPalette& palette);

// Kestrelle's own app icon: a rounded tile with a small Dock and a line between two of its apps.
void appIcon(QPainter& painter, const QRectF& rect);
// A bold check mark filling `rect`.
void checkmark(QPainter& painter, const QRectF& rect, const QColor& colour, double weight);
// The menu-bar icon ("poweron"): one upright bar standing on `baseline`, `height` tall, centred
// in the width of `rect`.
void powerOn(QPainter& painter, const QRectF& rect, double baseline, double height,
             const QColor& colour);
// The pointer arrow. `tip` is where it points; `size` scales the whole arrow (17 for a 17-point
// symbol).
void cursorArrow(QPainter& painter, QPointF tip, double size);
// Three tiles over a rule over two: sorting into groups.
void sortGlyph(QPainter& painter, const QRectF& rect, const QColor& colour);

// An icon drawn by `sortGlyph` at whatever size and pixel ratio a button asks for.
QIcon sortIcon(const QPalette& palette);

}  // namespace kestrelle::WelcomePaint
