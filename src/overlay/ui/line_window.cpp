#include "overlay/ui/line_window.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QWindow>

#include "app/app_controller.h"
#include "overlay/ui/overlay_window.h"

namespace kestrelle {

LineView::LineView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

QRectF LineView::lineRect() const {
  const double t = thickness;
  const double l = lineLength;
  const QPointF mid(width() * 0.5, height() * 0.5);
  return horizontal ? QRectF(mid.x() - t * 0.5, mid.y() - l * 0.5, t, l)
                    : QRectF(mid.x() - l * 0.5, mid.y() - t * 0.5, l, t);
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

QMenu* LineView::menuForLine() {
  if (!controller || !key) return nullptr;
  return controller->lineMenu(*key);
}

void LineView::popUpMenu(const QPoint& globalPos) {
  if (QMenu* menu = menuForLine()) menu->popup(globalPos);
}

void LineView::mousePressEvent(QMouseEvent* event) {
  // Control-click acts as a right-click; any other left click is ignored.
  if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)) {
    popUpMenu(event->globalPosition().toPoint());
    return;
  }
  if (event->button() == Qt::RightButton) {
    popUpMenu(event->globalPosition().toPoint());
    return;
  }
  event->ignore();
}

void LineView::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
}

LineWindow::LineWindow() : QWidget(nullptr), view_(new LineView(this)) {
  overlay::configure(this);
  resize(0, 0);
}

void LineWindow::setIgnoresMouseEvents(bool ignore) {
  if (ignore == ignoresMouse_ && windowHandle()) return;
  ignoresMouse_ = ignore;
  // QWidget::setWindowFlag would hide the window; the QWindow flag works on a shown window.
  if (!windowHandle()) create();
  windowHandle()->setFlag(Qt::WindowTransparentForInput, ignore);
}

void LineWindow::setFrame(const QRect& frame) {
  setGeometry(frame);
  view_->setGeometry(rect());
  view_->update();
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

void LineWindow::orderFront() {
  if (!isVisible()) show();
  raise();
}

void LineWindow::orderOut() {
  hide();
}

void LineWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  view_->setGeometry(rect());
}

}  // namespace kestrelle
