/*
 * Draws small pictures with QPainter primitives, scaling a fixed grid or fractions of the given
 * rectangle to the size wanted. The picture functions bracket their work with save and restore, so
 * a caller's pen, brush and render hints come back unchanged. sortIcon goes one step further: it
 * wraps sortGlyph in an icon engine, so a QIcon calls back into the drawing code instead of
 * scaling a stored bitmap. Colours come from the caller or a palette, or are fixed here.
 */
#include "panel/ui/welcome_paint.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <algorithm>

namespace kestrelle::WelcomePaint {

QFont pixelFont(const QFont& base, int pixels, QFont::Weight weight) {
  QFont f = base;
  f.setPixelSize(pixels);
  f.setWeight(weight);
  return f;
}

QColor green() {
  return QColor(52, 199, 89);
}

// The alpha is set, not multiplied: a text colour that is already translucent also ends at 0.5.
// Callers that want something fainter scale this alpha further.
QColor secondary(const QPalette& palette) {
  QColor c = palette.color(QPalette::WindowText);
  c.setAlphaF(0.5f);
  return c;
}

void appIcon(QPainter& painter, const QRectF& rect) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // The unit comes from the width alone, so the shelf and tiles keep their places only in a square
  // rect. At 60 wide u is 1 and the tile has a margin of 2; at 120 both double.
  const double u = rect.width() / 60.0;  // drawn on a 60-point grid
  QLinearGradient sky(rect.topLeft(), rect.bottomLeft());
  sky.setColorAt(0, QColor(96, 165, 250));
  sky.setColorAt(1, QColor(37, 99, 235));
  painter.setPen(Qt::NoPen);
  painter.setBrush(sky);
  painter.drawRoundedRect(rect.adjusted(2 * u, 2 * u, -2 * u, -2 * u), 13 * u, 13 * u);

  // A Dock shelf with four apps in two groups and the line between them.
  const QRectF shelf(rect.left() + 8 * u, rect.top() + 33 * u, 44 * u, 17 * u);
  painter.setBrush(QColor(255, 255, 255, 90));
  painter.drawRoundedRect(shelf, 5 * u, 5 * u);
  const QColor apps[] = {QColor(250, 204, 21), QColor(248, 113, 113), QColor(74, 222, 128),
                         QColor(192, 132, 252)};
  // Left edges on the grid. With tiles 7 wide they cover 11–18, 21–28, 33–40 and 43–50, leaving
  // gaps of 3, 5 and 3; the wider middle gap holds the line, which runs from 29.25 to 30.75.
  const double xs[] = {11, 21, 33, 43};
  for (int i = 0; i < 4; ++i) {
    painter.setBrush(apps[i]);
    painter.drawRoundedRect(QRectF(rect.left() + xs[i] * u, shelf.top() + 4 * u, 7 * u, 7 * u),
                            2 * u, 2 * u);
  }
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(QRectF(rect.left() + 29.25 * u, shelf.top() + 2 * u, 1.5 * u, 13 * u),
                          0.75 * u, 0.75 * u);
  painter.restore();
}

void checkmark(QPainter& painter, const QRectF& rect, const QColor& colour, double weight) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, weight, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // drawPath also fills, and an open path is closed for filling, so a brush left by the caller
  // would turn the tick into a solid triangle.
  painter.setBrush(Qt::NoBrush);
  QPainterPath tick;
  tick.moveTo(rect.left() + rect.width() * 0.12, rect.top() + rect.height() * 0.55);
  tick.lineTo(rect.left() + rect.width() * 0.40, rect.top() + rect.height() * 0.83);
  tick.lineTo(rect.left() + rect.width() * 0.88, rect.top() + rect.height() * 0.17);
  painter.drawPath(tick);
  painter.restore();
}

void powerOn(QPainter& painter, const QRectF& rect, double baseline, double height,
             const QColor& colour) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  // A bar 20 tall is 3.2 wide; one 9 tall would be 1.44 and is held at 1.5, so it stays visible in
  // small text. Half the width as radius rounds both ends fully.
  const double w = std::max(1.5, height * 0.16);
  painter.drawRoundedRect(QRectF(rect.center().x() - w / 2, baseline - height, w, height), w / 2,
                          w / 2);
  painter.restore();
}

void cursorArrow(QPainter& painter, QPointF tip, double size) {
  // The classic arrow on a 17-unit grid, tip at the origin.
  static const QPointF shape[] = {{0, 0},      {0, 13.2},  {3.1, 10.3}, {5.1, 14.9},
                                  {7.1, 14.0}, {5.2, 9.5}, {9.5, 9.5}};
  // The grid's unit in painter coordinates: size 17 gives 1, and so an arrow 9.5 wide and 14.9
  // tall, without its rim.
  const double k = size / 17.0;
  QPainterPath arrow;
  arrow.moveTo(tip + shape[0] * k);
  for (const QPointF& p : shape) arrow.lineTo(tip + p * k);
  arrow.closeSubpath();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // The shadow: a dark rim that keeps the white arrow visible on any background.
  painter.setPen(QPen(QColor(0, 0, 0, 230), 1.6 * k, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::white);
  painter.drawPath(arrow);
  // The stroke straddles the outline, so half of it darkens the arrow's inside. Filling again
  // without a pen covers that half and leaves a rim 0.8 units wide outside.
  painter.setPen(Qt::NoPen);
  painter.drawPath(arrow);
  painter.restore();
}

void sortGlyph(QPainter& painter, const QRectF& rect, const QColor& colour) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // The shorter side sets the scale and the glyph is centred, so it is not distorted: a 32×16 rect
  // gives u = 1 and an origin 8 to the right of its left edge.
  const double u = std::min(rect.width(), rect.height()) / 16.0;
  const QPointF o = rect.center() - QPointF(8 * u, 8 * u);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  for (int i = 0; i < 3; ++i)
    painter.drawRoundedRect(QRectF(o.x() + (1 + i * 5) * u, o.y() + 1 * u, 4 * u, 4 * u), u, u);
  painter.drawRoundedRect(QRectF(o.x() + 1 * u, o.y() + 7.25 * u, 14 * u, 1.5 * u), 0.75 * u,
                          0.75 * u);
  // Starting at 3.5 and 8.5, the pair spans 3.5 to 12.5 and so is centred under the upper row,
  // which spans 1 to 15.
  for (int i = 0; i < 2; ++i)
    painter.drawRoundedRect(QRectF(o.x() + (3.5 + i * 5) * u, o.y() + 11 * u, 4 * u, 4 * u), u, u);
  painter.restore();
}

namespace {

// Paints the glyph afresh for every size: QIcon asks for the device pixel size directly.
class SortIconEngine : public QIconEngine {
 public:
  SortIconEngine(QColor normal, QColor disabled) : normal_(normal), disabled_(disabled) {}
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    // Only the disabled mode has its own colour; active and selected icons look like normal ones.
    sortGlyph(*painter, rect, mode == QIcon::Disabled ? disabled_ : normal_);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap pixmap(size);
    // A new pixmap's contents are undefined, so it must be cleared before the glyph is painted
    // over it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(), size), mode, state);
    return pixmap;
  }
  QIconEngine* clone() const override { return new SortIconEngine(normal_, disabled_); }

 private:
  QColor normal_;
  QColor disabled_;
};

}  // namespace

QIcon sortIcon(const QPalette& palette) {
  // The QIcon takes ownership of the engine. Both colours are copied now, so a later palette
  // change needs a new icon.
  return QIcon(new SortIconEngine(palette.color(QPalette::Active, QPalette::ButtonText),
                                  palette.color(QPalette::Disabled, QPalette::ButtonText)));
}

}  // namespace kestrelle::WelcomePaint
