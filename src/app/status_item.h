// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QObject>
#include <QRect>
#include <memory>

#include "panel/status_place.h"

class QSystemTrayIcon;
class QWidget;

namespace kestrelle {

namespace windowing {
class EmbeddedTrayIcon;
class TrayWatch;
}  // namespace windowing

// The menu-bar item, wherever the session has room for it now (StatusPlace::choose): an item of
// the D-Bus tray, an icon in the XEmbed tray, or a small always-on-top window titled
// "kestrelle-status" at the top right of the primary screen. It follows the trays as they come and
// go: a tray that comes takes the item over, and the button comes back when the tray goes. Either
// way a click reports `clicked`.
class StatusItem : public QObject {
  Q_OBJECT
 public:
  explicit StatusItem(QObject* parent = nullptr);
  ~StatusItem() override;

  bool usesTray() const { return place_ != StatusPlace::Place::Button; }
  // Where the item is on the desktop: what the popover hangs from. Empty where the tray does not
  // tell (a D-Bus tray, or a tray that shows an embedded icon away from its window): then
  // clickedAt() stands for it.
  QRect anchor() const;
  // Where the pointer was when the item was last clicked.
  QPoint clickedAt() const { return clickedAt_; }
  // Our own button while it stands for the item; null otherwise.
  QWidget* window() const;
  // A window that hides the whole of our button (a fullscreen one) hides it as it hides the menu
  // bar on a Mac; the button, always on top, would stand over it.
  void setCovered(bool covered);

  static constexpr int side = 24;

 signals:
  void clicked();

 private:
  void follow();
  void moveTo(StatusPlace::Place place, quint32 manager);
  void placeButton();
  void showButton();
  void activated();

  StatusPlace::Place place_ = StatusPlace::Place::Button;
  quint32 manager_ = 0;
  bool covered_ = false;
  QPoint clickedAt_;
  windowing::TrayWatch* watch_ = nullptr;
  QSystemTrayIcon* tray_ = nullptr;
  std::unique_ptr<windowing::EmbeddedTrayIcon> embedded_;
  std::unique_ptr<QWidget> button_;
};

}  // namespace kestrelle
