#include "app/popover.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/windowing/window_system.h"

namespace kestrelle {

Popover::Popover(QWidget* content) : QWidget(nullptr), content_(content) {
  setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint |
                 windowing::unmanaged());
  setWindowTitle(QStringLiteral("kestrelle-panel"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(content_);
  setAutoFillBackground(true);
}

void Popover::showBelow(const QRect& anchor) {
  adjustSize();
  QScreen* screen = QGuiApplication::screenAt(anchor.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1440, 900);
  int x = anchor.center().x() - width() / 2;
  x = std::clamp(x, area.left() + 4, std::max(area.left() + 4, area.right() + 1 - width() - 4));
  // Below the item, unless the item sits in the lower half of its screen (a tray at the bottom).
  int y = anchor.bottom() + 1 + 4;
  if (anchor.center().y() > area.center().y()) y = anchor.top() - 4 - height();
  y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - height()));
  move(x, y);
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
}

void Popover::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  p.setPen(palette().color(QPalette::Mid));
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
