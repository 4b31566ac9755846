// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "overlay/ui/line_window.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>

#include "gui/capsule.h"
#include "gui/rgba_color.h"

namespace kestrelle {

LineView::LineView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

QRectF LineView::lineRect() const {
  return Capsule::rect(QPointF(width() * 0.5, height() * 0.5), look.thickness, lineLength,
                       horizontal, devicePixelRatioF());
}

void LineView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Nearly, but not entirely, transparent everywhere, so the whole window stays hittable.
  p.fillRect(rect(), QColor(0, 0, 0, 1));
  Capsule::paint(p, lineRect(), toQColor(look.color()));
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

LineWindow::LineWindow(OverlaySystem* system)
    : OverlayWindow(new LineView, system), view_(findChild<LineView*>()) {}

void LineWindow::setIgnoresMouseEvents(bool ignore) {
  if (ignore == ignoresMouse_ && windowHandle()) return;
  ignoresMouse_ = ignore;
  // QWidget::setWindowFlag would hide the window; the QWindow flag works on a shown window.
  if (!windowHandle()) create();
  windowHandle()->setFlag(Qt::WindowTransparentForInput, ignore);
  counted();
}

void LineWindow::updateShape(bool compositorRunning) {
  counted();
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
  QRegion region(Capsule::path(r).toFillPolygon().toPolygon());
  // A line thinner than a pixel polygonises to nothing; keep its bounding pixels instead.
  if (region.isEmpty()) region = QRegion(r.toAlignedRect());
  setMask(region);
}

}  // namespace kestrelle
