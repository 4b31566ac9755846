// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "app/popover.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "panel/panel_placement.h"
#include "platform/windowing/active_window.h"
#include "platform/windowing/window_system.h"

namespace kestrelle {

Popover::Popover(QWidget* content) : QWidget(nullptr), content_(content) {
  setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint |
                 windowing::unmanaged());
  setWindowTitle(QStringLiteral("kestrelle-panel"));
  // The title names the window for the tests and the window list; a screen reader says this.
  setAccessibleName(QStringLiteral("Kestrelle"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(content_);
  setAutoFillBackground(true);
}

void Popover::showFor(const QRect& icon, const QPoint& click) {
  adjustSize();
  std::vector<ScreenArea> screens;
  for (const QScreen* screen : QGuiApplication::screens())
    screens.push_back({screen->geometry(), screen->availableGeometry()});
  move(panelPosition(icon, click, size(), screens));
  // Asked before activateWindow() can make the panel itself the active one; a second call while it
  // is open keeps the window first remembered.
  if (!isVisible()) previousFocus_ = windowing::activeWindow();
  show();
  raise();
  activateWindow();
}

void Popover::pressedAt(const QPoint& globalPos, const QList<QRect>& spared) {
  if (!isVisible() || frameGeometry().contains(globalPos)) return;
  for (const QRect& r : spared) {
    if (r.contains(globalPos)) return;
  }
  close();
  // Escape does not start this clock, so only a press elsewhere counts.
  closedByPress_.start();
}

bool Popover::closedByPressWithin(std::chrono::milliseconds within) const {
  return closedByPress_.isValid() && closedByPress_.elapsed() < within.count();
}

void Popover::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Once the window manager has had its turn: a click on another window that closed the panel
  // gives that window the focus, and it keeps it.
  const quint64 previous = std::exchange(previousFocus_, 0);
  if (!previous) return;
  QTimer::singleShot(std::chrono::milliseconds(150), this, [this, previous] {
    // Opened again within the 150 ms, the panel keeps the focus.
    if (!isVisible()) windowing::restoreFocus(previous);
  });
}

void Popover::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  p.setPen(palette().color(QPalette::Mid));
  // A one-pixel pen draws a pixel beyond the rectangle's width: 100 wide needs 99 to end on column
  // 99.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void Popover::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace kestrelle
