// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "app/status_item.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>
#include <functional>
#include <utility>

#include "overlay/ui/overlay_window.h"
#include "panel/panel_placement.h"
#include "panel/ui/symbols.h"
#include "platform/windowing/embedded_tray.h"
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
  watch_ = new windowing::TrayWatch(this);
  connect(watch_, &windowing::TrayWatch::changed, this, &StatusItem::follow);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    connect(screen, &QScreen::geometryChanged, this, &StatusItem::placeButton);
    // A top bar or a dock that reserves its strip after we started.
    connect(screen, &QScreen::availableGeometryChanged, this, &StatusItem::placeButton);
  }
  connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &StatusItem::placeButton);
  // Nothing stands for the item yet: whatever the session offers is taken now.
  place_ = StatusPlace::Place::Button;
  moveTo(StatusPlace::choose(watch_->offer()), watch_->embedManager());
}

StatusItem::~StatusItem() = default;

void StatusItem::follow() {
  moveTo(StatusPlace::choose(watch_->offer()), watch_->embedManager());
}

void StatusItem::activated() {
  // A D-Bus tray tells neither the icon's place nor the click's: the pointer is still there.
  clickedAt_ = QCursor::pos();
  emit clicked();
}

void StatusItem::moveTo(StatusPlace::Place place, quint32 manager) {
  using StatusPlace::Place;
  const bool same = place == place_ && (place != Place::Embedded || manager == manager_);
  const bool standing = button_ || tray_ || (embedded_ && embedded_->isVisible());
  if (same && standing) return;
  // The new place first, then the old one goes, so that the item is never missing for a moment
  // longer than it takes.
  std::unique_ptr<QWidget> oldButton = std::move(button_);
  std::unique_ptr<windowing::EmbeddedTrayIcon> oldEmbedded = std::move(embedded_);
  QSystemTrayIcon* oldTray = std::exchange(tray_, nullptr);
  place_ = place;
  manager_ = place == Place::Embedded ? manager : 0;
  const auto standButton = [&] {
    place_ = Place::Button;
    manager_ = 0;
    if (oldButton) {
      button_ = std::move(oldButton);
    } else {
      button_ = std::make_unique<StatusButton>([this] { activated(); });
      placeButton();
    }
    if (!covered_) showButton();
  };
  switch (place) {
    case Place::Notifier:
      // Made only now that a D-Bus tray shows items: Qt decides once per process, at its first
      // tray icon, whether to speak to one.
      tray_ = new QSystemTrayIcon(Symbols::statusIcon(), this);
      tray_->setToolTip(QStringLiteral("Kestrelle"));
      connect(tray_, &QSystemTrayIcon::activated, this,
              [this](QSystemTrayIcon::ActivationReason r) {
                if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) activated();
              });
      tray_->show();
      // Asked only now, after the first icon made Qt's choice: a watcher that left just as Qt
      // asked leaves Qt with neither tray, and the button stands in.
      if (QSystemTrayIcon::isSystemTrayAvailable()) break;
      tray_->hide();
      tray_->deleteLater();
      tray_ = nullptr;
      standButton();
      break;
    case Place::Embedded:
      embedded_ = std::make_unique<windowing::EmbeddedTrayIcon>(Symbols::statusIcon(),
                                                                [this] { activated(); });
      if (embedded_->dock(manager)) break;
      embedded_.reset();
      standButton();
      break;
    case Place::Button:
      standButton();
      break;
  }
  if (oldTray) {
    oldTray->hide();
    oldTray->deleteLater();
  }
  // Deleted from the event loop: this may run inside one of its own events.
  if (oldEmbedded) oldEmbedded.release()->deleteLater();
  if (oldButton) oldButton.release()->deleteLater();
}

void StatusItem::showButton() {
  button_->show();
  // As for the lines: an unmanaged window names no transient parent for a window manager to warn
  // of.
  windowing::dropTransientFor(button_->internalWinId());
}

void StatusItem::setCovered(bool covered) {
  covered_ = covered;
  if (!button_ || covered == button_->isHidden()) return;
  if (covered)
    button_->hide();
  else
    showButton();
}

void StatusItem::placeButton() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen || !button_) return;
  button_->move(statusButtonPosition({screen->geometry(), screen->availableGeometry()}, side, 8));
}

QRect StatusItem::anchor() const {
  if (tray_) return tray_->geometry();
  if (embedded_) {
    // GNOME Shell draws embedded icons in its own bar and leaves their windows elsewhere (at the
    // root's corner on GNOME 48): a place that does not hold the click is not the icon's.
    const QRect icon = embedded_->globalGeometry();
    return icon.contains(clickedAt_) ? icon : QRect();
  }
  return button_ ? button_->geometry() : QRect();
}

QWidget* StatusItem::window() const {
  return button_.get();
}

}  // namespace kestrelle
