#include "app/status_item.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>
#include <functional>

#include "overlay/ui/overlay_window.h"
#include "panel/panel_placement.h"
#include "panel/ui/symbols.h"
#include "platform/windowing/tray_watch.h"
#include "platform/windowing/window_system.h"

namespace kestrelle {
namespace {

// The item where no tray exists: a square button in our own always-on-top strip of bar.
class StatusButton : public QWidget {
 public:
  explicit StatusButton(std::function<void()> onClick) : onClick_(std::move(onClick)) {
    OverlayWindow::configure(this, windowing::unmanaged());
    setWindowTitle(QStringLiteral("kestrelle-status"));
    setToolTip(QStringLiteral("Kestrelle"));
    setAccessibleName(QStringLiteral("Kestrelle"));
    setFixedSize(side(), side());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 44, pressed_ ? 235 : 200));
    p.drawRoundedRect(QRectF(rect()), 5, 5);
    const qreal dpr = devicePixelRatioF();
    QImage picture = Symbols::statusPicture(qRound((side() - 6) * dpr));
    picture.setDevicePixelRatio(dpr);
    p.drawImage(QPoint(3, 3), picture);
  }
  void mousePressEvent(QMouseEvent* event) override {
    // A status item acts on the press, as a menu-bar item does.
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    update();
    onClick_();
  }
  void mouseReleaseEvent(QMouseEvent*) override {
    pressed_ = false;
    update();
  }

 private:
  static int side() { return StatusItem::side; }

  std::function<void()> onClick_;
  bool pressed_ = false;
};

}  // namespace

StatusItem::StatusItem(QObject* parent) : QObject(parent) {
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    useTray();
    return;
  }
  // The session's tray may come later than we did: the icon then replaces the button.
  auto* trayWatch = new windowing::TrayWatch(this);
  connect(trayWatch, &windowing::TrayWatch::available, this, [this, trayWatch] {
    trayWatch->deleteLater();
    useTray();
  });
  button_ = std::make_unique<StatusButton>([this] {
    clickedAt_ = QCursor::pos();
    emit clicked();
  });
  place();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    connect(screen, &QScreen::geometryChanged, this, &StatusItem::place);
    // A top bar or a dock that reserves its strip after we started.
    connect(screen, &QScreen::availableGeometryChanged, this, &StatusItem::place);
  }
  connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &StatusItem::place);
  showButton();
}

void StatusItem::showButton() {
  button_->show();
  // As for the lines: an unmanaged window names no transient parent for a window manager to warn
  // of.
  windowing::dropTransientFor(button_->internalWinId());
}

void StatusItem::setCovered(bool covered) {
  if (!button_ || covered == button_->isHidden()) return;
  if (covered)
    button_->hide();
  else
    showButton();
}

StatusItem::~StatusItem() = default;

void StatusItem::useTray() {
  if (tray_) return;
  tray_ = new QSystemTrayIcon(Symbols::statusIcon(), this);
  tray_->setToolTip(QStringLiteral("Kestrelle"));
  connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    if (r != QSystemTrayIcon::Trigger && r != QSystemTrayIcon::DoubleClick) return;
    // A D-Bus tray tells neither the icon's place nor the click's: the pointer is still there.
    clickedAt_ = QCursor::pos();
    emit clicked();
  });
  tray_->show();
  button_.reset();
}

void StatusItem::place() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen || !button_) return;
  button_->move(statusButtonPosition({screen->geometry(), screen->availableGeometry()}, side, 8));
}

QRect StatusItem::anchor() const {
  if (tray_) return tray_->geometry();
  return button_ ? button_->geometry() : QRect();
}

QWidget* StatusItem::window() const {
  return button_.get();
}

}  // namespace kestrelle
