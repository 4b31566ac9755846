#include "overlay/ui/line_window.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QWindow>

#include "overlay/geometry.h"

namespace kestrelle {

LineView::LineView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

QRectF LineView::lineRect() const {
  const double t = thickness;
  const double l = lineLength;
  const QPointF mid(width() * 0.5, height() * 0.5);
  const double dpr = devicePixelRatioF();
  return horizontal ? QRectF(Geometry::crispStart(mid.x(), t, dpr), mid.y() - l * 0.5, t, l)
                    : QRectF(mid.x() - l * 0.5, Geometry::crispStart(mid.y(), t, dpr), l, t);
}

void LineView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Nearly, but not entirely, transparent everywhere, so the whole window stays hittable.
  p.fillRect(rect(), QColor(0, 0, 0, 1));
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  const double radius = thickness * 0.5;
  p.drawRoundedRect(lineRect(), radius, radius);
}

void LineView::mousePressEvent(QMouseEvent* event) {
  // Control-click acts as a right-click; any other left click is ignored.
  const bool menuClick =
      event->button() == Qt::RightButton ||
      (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier));
  if (!menuClick) {
    event->ignore();
    return;
  }
  if (key) emit menuRequested(*key, event->globalPosition().toPoint());
}

void LineView::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
}

LineWindow::LineWindow() : OverlayWindow(new LineView), view_(findChild<LineView*>()) {}

void LineWindow::setIgnoresMouseEvents(bool ignore) {
  if (ignore == ignoresMouse_ && windowHandle()) return;
  ignoresMouse_ = ignore;
  // QWidget::setWindowFlag would hide the window; the QWindow flag works on a shown window.
  if (!windowHandle()) create();
  windowHandle()->setFlag(Qt::WindowTransparentForInput, ignore);
}

void LineWindow::updateShape(bool compositorRunning) {
  if (compositorRunning) {
    clearMask();
    return;
  }
  const QRectF r = view_->lineRect();
  if (r.width() <= 0 || r.height() <= 0) {
    // An empty region would mean "no shape" to X; a one-pixel mask shows nothing visible.
    setMask(QRegion(0, 0, 1, 1));
    return;
  }
  QPainterPath path;
  path.addRoundedRect(r, view_->thickness * 0.5, view_->thickness * 0.5);
  QRegion region(path.toFillPolygon().toPolygon());
  // A line thinner than a pixel polygonises to nothing; keep its bounding pixels instead.
  if (region.isEmpty()) region = QRegion(r.toAlignedRect());
  setMask(region);
}

}  // namespace kestrelle
