// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "panel/ui/symbols.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace kestrelle::Symbols {
namespace {

// Draws the panel's small symbols as vector shapes and the status icon as pixel-aligned pictures.
// icon() wraps a SymbolEngine, which paints its symbol anew at whatever size is asked for, while
// statusIcon() collects ready-made pictures from statusPicture() at fixed sizes and scales.
class SymbolEngine : public QIconEngine {
 public:
  SymbolEngine(Kind kind, QColor colour) : kind_(kind), colour_(colour) {}

  void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    // An invalid colour means the application's text colour, looked up at each paint, so such a
    // symbol follows a palette change.
    QColor c = colour_.isValid() ? colour_ : QGuiApplication::palette().color(QPalette::WindowText);
    if (mode == QIcon::Disabled) c.setAlphaF(0.35f);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Everything is drawn on a 16-unit square, centred in the rectangle.
    const double side = std::min(rect.width(), rect.height());
    // In a rectangle of 24 by 16 the side is 16, so the symbol moves 4 to the right and 0 down.
    p->translate(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
    p->scale(side / 16.0, side / 16.0);
    draw(*p, c);
    p->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap pm(size);
    // A new pixmap's contents are undefined, so it has to be cleared before drawing.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(&p, QRect(QPoint(), size), mode, state);
    return pm;
  }

  QIconEngine* clone() const override { return new SymbolEngine(kind_, colour_); }

 private:
  // Coordinates are in the 16-unit square that paint() has set up, pen widths included, so strokes
  // scale with the symbol.
  void draw(QPainter& p, const QColor& c) const {
    switch (kind_) {
      case Kind::QuestionCircle: {
        p.setPen(QPen(c, 1.3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(1.65, 1.65, 12.7, 12.7));
        QPainterPath q;
        q.moveTo(6, 6.2);
        q.cubicTo(6, 4.6, 7, 4, 8, 4);
        q.cubicTo(9.2, 4, 10, 4.8, 10, 5.9);
        q.cubicTo(10, 7.4, 8, 7.6, 8, 9.3);
        p.setPen(QPen(c, 1.4, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(q);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QPointF(8, 11.6), 0.9, 0.9);
        break;
      }
      case Kind::SortGrid: {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // The squares start at 1.5, 6.1 and 10.7; the two below start at 3.8 and 8.4, which
        // centres both rows on 7.9.
        for (int i = 0; i < 3; ++i) p.drawRoundedRect(QRectF(1.5 + i * 4.6, 2, 3.6, 3.6), 0.8, 0.8);
        p.drawRoundedRect(QRectF(1, 7.4, 14, 1.2), 0.6, 0.6);
        for (int i = 0; i < 2; ++i)
          p.drawRoundedRect(QRectF(3.8 + i * 4.6, 10.4, 3.6, 3.6), 0.8, 0.8);
        break;
      }
      case Kind::UndoArrow: {
        QPainterPath arc;
        arc.moveTo(3.5, 6.5);
        arc.lineTo(10, 6.5);
        arc.cubicTo(12.6, 6.5, 14, 8.2, 14, 10);
        arc.cubicTo(14, 11.8, 12.6, 13.5, 10, 13.5);
        arc.lineTo(7, 13.5);
        p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arc);
        QPainterPath head;
        head.moveTo(6.5, 3);
        head.lineTo(3, 6.5);
        head.lineTo(6.5, 10);
        p.drawPath(head);
        break;
      }
    }
  }

  Kind kind_;
  QColor colour_;
};

}  // namespace

QIcon icon(Kind kind, const QColor& colour) {
  // The QIcon takes ownership of the engine and deletes it.
  return QIcon(new SymbolEngine(kind, colour));
}

QImage statusPicture(int pixels) {
  const int n = std::max(pixels, 8);
  QImage image(n, n, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // Whole pixels everywhere: the rim is u wide, the line's width has the size's parity so that it
  // sits centred on pixel edges, and the tiles are squares of an even or odd side to match.
  const int u = std::max(1, n / 16);
  const double radius = n * 0.22;
  p.setBrush(QColor(242, 242, 247));
  p.drawRoundedRect(QRectF(0, 0, n, n), radius, radius);
  p.setBrush(QColor(44, 44, 48));
  // The inner radius is smaller by u, so the rim keeps its width around the corners.
  p.drawRoundedRect(QRectF(u, u, n - 2 * u, n - 2 * u), radius - u, radius - u);
  // At 22 pixels the bar rounds to 3, and as 19 cannot be halved it becomes 4, at x 9. The tile is
  // 6 and fits as it is. With u at 1 the tiles cover 2 to 8 and 14 to 20, leaving 2 pixels free on
  // either side.
  int bar = std::max(2, qRound(n / 8.0));
  if ((n - bar) % 2) ++bar;
  const int barX = (n - bar) / 2;
  const int barY = qRound(n * 0.2);
  int tile = qRound(n * 0.25);
  if ((n - tile) % 2) --tile;
  const int tileY = (n - tile) / 2;
  const double tileRadius = tile * 0.2;
  p.setBrush(QColor(58, 140, 230));
  p.drawRoundedRect(QRectF(barX - u - tile, tileY, tile, tile), tileRadius, tileRadius);
  p.setBrush(QColor(52, 199, 89));
  p.drawRoundedRect(QRectF(barX + bar + u, tileY, tile, tile), tileRadius, tileRadius);
  // The bar lies on whole pixels, so without smoothing its edges stay sharp.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(QRect(barX, barY, bar, n - 2 * barY), Qt::white);
  return image;
}

QIcon statusIcon() {
  QIcon icon;
  for (int side : {16, 22, 24, 32, 48}) {
    for (int scale : {1, 2}) {
      QPixmap pixmap = QPixmap::fromImage(statusPicture(side * scale));
      // Marks the doubled picture as the same icon for a denser display. Without it, the 32-pixel
      // picture made for side 16 would count as a plain icon of size 32.
      pixmap.setDevicePixelRatio(scale);
      icon.addPixmap(pixmap);
    }
  }
  return icon;
}

}  // namespace kestrelle::Symbols
