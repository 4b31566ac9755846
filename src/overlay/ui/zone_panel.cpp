#include "overlay/ui/zone_panel.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/app_controller.h"
#include "overlay/ui/overlay_window.h"
#include "settings/line_settings.h"

namespace kestrelle {

ZoneView::ZoneView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setMouseTracking(false);
}

void ZoneView::setHasLine(bool value) {
  hasLine_ = value;
  update();
}

void ZoneView::setHovering(bool value) {
  hovering_ = value;
  update();
}

Qt::CursorShape ZoneView::hoverCursor() const {
  if (!hasLine_) return Qt::PointingHandCursor;
  return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

void ZoneView::setBackdrop(const QColor& colour) {
  if (colour == backdrop_) return;
  backdrop_ = colour;
  update();
}

void ZoneView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(rect(), backdrop_.isValid() ? backdrop_ : QColor(Qt::transparent));
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);

  const QRectF plate = QRectF(rect()).adjusted(1, 1, -1, -1);
  if (hasLine_) {
    // The line itself is drawn by its own window, in front of this plate.
    p.setBrush(QColor::fromRgbF(1, 1, 1, hovering_ ? 0.24f : 0.13f));
    p.drawRoundedRect(plate, 5, 5);
    return;
  }
  p.setBrush(QColor::fromRgbF(1, 1, 1, 0.03f));
  p.drawRoundedRect(plate, 5, 5);

  const QPointF mid = QRectF(rect()).center();
  if (hovering_ && gap) {
    // A preview of the line a click adds, in the global style at half opacity.
    const Rgba c = LineSettings::color();
    const double t = LineSettings::thickness();
    const double l = LineSettings::height() * gap->lineLength();
    const QRectF bar = horizontal ? QRectF(mid.x() - t / 2, mid.y() - l / 2, t, l)
                                  : QRectF(mid.x() - l / 2, mid.y() - t / 2, l, t);
    p.setBrush(QColor::fromRgbF(static_cast<float>(c.r), static_cast<float>(c.g),
                                static_cast<float>(c.b), 0.5f));
    p.drawRoundedRect(bar, t / 2, t / 2);
    return;
  }
  p.setBrush(QColor::fromRgbF(1, 1, 1, 0.45f));
  p.drawEllipse(QRectF(mid.x() - 2, mid.y() - 2, 4, 4));
}

void ZoneView::enterEvent(QEnterEvent*) {
  setHovering(true);
  setCursor(hoverCursor());
}

void ZoneView::leaveEvent(QEvent*) {
  setHovering(false);
  setCursor(Qt::ArrowCursor);
}

void ZoneView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    // The menu comes with the right-button press itself (contextMenuEvent).
    event->ignore();
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  leftPressed_ = true;
  if (controller) controller->zoneMouseDown(this, event->globalPosition());
}

void ZoneView::mouseMoveEvent(QMouseEvent* event) {
  if (leftPressed_ && controller) controller->zoneMouseDragged(event->globalPosition());
}

void ZoneView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !leftPressed_) return;
  leftPressed_ = false;
  if (controller) controller->zoneMouseUp(this, event->globalPosition());
}

void ZoneView::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  if (!hasLine_ || !controller || !gap) return;
  if (QMenu* menu = controller->lineMenu(gap->leftKey)) menu->popup(event->globalPos());
}

ZonePanel::ZonePanel() : QWidget(nullptr), zone_(new ZoneView(this)) {
  overlay::configure(this);
  resize(0, 0);
}

void ZonePanel::setFrame(const QRect& frame) {
  setGeometry(frame);
  zone_->setGeometry(rect());
}

void ZonePanel::orderFront() {
  if (!isVisible()) show();
  raise();
}

void ZonePanel::orderOut() {
  hide();
}

void ZonePanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  zone_->setGeometry(rect());
}

}  // namespace kestrelle
