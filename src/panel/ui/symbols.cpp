#include "panel/ui/symbols.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace kestrelle::Symbols {
namespace {

class SymbolEngine : public QIconEngine {
 public:
  SymbolEngine(Kind kind, QColor colour, bool rimmed)
      : kind_(kind), colour_(colour), rimmed_(rimmed) {}

  void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    QColor c = colour_.isValid() ? colour_ : QGuiApplication::palette().color(QPalette::WindowText);
    if (mode == QIcon::Disabled) c.setAlphaF(0.35f);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Everything is drawn on a 16-unit square, centred in the rectangle.
    const double side = std::min(rect.width(), rect.height());
    p->translate(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
    p->scale(side / 16.0, side / 16.0);
    draw(*p, c);
    p->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(&p, QRect(QPoint(), size), mode, state);
    return pm;
  }

  QIconEngine* clone() const override { return new SymbolEngine(kind_, colour_, rimmed_); }

 private:
  void draw(QPainter& p, const QColor& c) const {
    switch (kind_) {
      case Kind::PowerOn: {
        const QRectF bar(6.75, 2, 2.5, 12);
        if (rimmed_) {
          p.setPen(QPen(QColor(0, 0, 0, 170), 1.2));
        } else {
          p.setPen(Qt::NoPen);
        }
        p.setBrush(c);
        p.drawRoundedRect(bar, 1.25, 1.25);
        break;
      }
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
  bool rimmed_;
};

}  // namespace

QIcon icon(Kind kind, const QColor& colour) {
  return QIcon(new SymbolEngine(kind, colour, false));
}

QIcon statusIcon() {
  return QIcon(new SymbolEngine(Kind::PowerOn, QColor(250, 250, 250), true));
}

}  // namespace kestrelle::Symbols
