// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "overlay/ui/zone_panel.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

#include "gui/capsule.h"
#include "gui/rgba_color.h"

namespace kestrelle {

// Paints the edit zone of one gap and turns the pointer's events in it into signals. A left press
// sets `leftPressed_`, and moves and the release are reported only while it is set. A release ends
// the press with released; hiding the zone or opening a menu ends it with pressLost. The setters
// store state and ask for a repaint, in which paintEvent draws the plate and, without a line, a
// preview or a dot.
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

void ZoneView::setPreview(const LineLook& preview) {
  if (preview == preview_) return;
  preview_ = preview;
  update();
}

QRectF ZoneView::previewRect() const {
  // An empty rectangle makes paintEvent draw the dot instead of a preview.
  if (hasLine_ || !hovering_ || !gap) return {};
  return Capsule::rect(QRectF(rect()).center(), preview_.thickness,
                       preview_.height * gap->lineLength(), horizontal, devicePixelRatioF());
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
  // Source mode overwrites the old pixels even with a transparent colour, which SourceOver would
  // leave as they were.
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

  if (const QRectF preview = previewRect(); !preview.isEmpty()) {
    QColor half = toQColor(preview_.color());
    half.setAlphaF(0.5f);
    Capsule::paint(p, preview, half);
    return;
  }
  const QPointF mid = QRectF(rect()).center();
  p.setBrush(QColor::fromRgbF(1, 1, 1, 0.45f));
  // With the centre at (20, 10) the dot spans x 18 to 22 and y 8 to 12.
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

void ZoneView::losePress() {
  if (!leftPressed_) return;
  // Cleared before the signal, so a slot that hides the zone does not bring a second pressLost
  // through hideEvent.
  leftPressed_ = false;
  emit pressLost();
}

void ZoneView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A hidden zone hears no release.
  losePress();
}

void ZoneView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    // The menu comes with the right-button press itself (contextMenuEvent).
    event->ignore();
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  leftPressed_ = true;
  emit pressed(event->globalPosition());
}

void ZoneView::mouseMoveEvent(QMouseEvent* event) {
  if (leftPressed_) emit dragged(event->globalPosition());
}

void ZoneView::mouseReleaseEvent(QMouseEvent* event) {
  // After losePress a late release of the left button stays silent, so a lost press does not also
  // report released.
  if (event->button() != Qt::LeftButton || !leftPressed_) return;
  leftPressed_ = false;
  emit released(event->globalPosition());
}

void ZoneView::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  // The menu takes the pointer, and with it the left button's release: the press ends here.
  losePress();
  if (!hasLine_ || !gap) return;
  emit menuRequested(gap->leftKey, event->globalPos());
}

// The base constructor has already made the view a child of this window, so findChild can find it.
ZonePanel::ZonePanel(OverlaySystem* system)
    : OverlayWindow(new ZoneView, system), zone_(findChild<ZoneView*>()) {}

}  // namespace kestrelle
