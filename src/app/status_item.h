#pragma once

#include <QObject>
#include <QRect>
#include <memory>

class QSystemTrayIcon;
class QWidget;

namespace kestrelle {

// The menu-bar item: a tray icon where the desktop has a tray, otherwise a small always-on-top
// window titled "kestrelle-status" at the top right of the primary screen, until a tray turns up
// (the icon then takes the window's place). Either way a click reports `clicked`.
class StatusItem : public QObject {
  Q_OBJECT
 public:
  explicit StatusItem(QObject* parent = nullptr);
  ~StatusItem() override;

  bool usesTray() const { return tray_ != nullptr; }
  // Where the item is on the desktop: what the popover hangs from. Empty where the tray does not
  // tell (a D-Bus tray): then clickedAt() stands for it.
  QRect anchor() const;
  // Where the pointer was when the item was last clicked.
  QPoint clickedAt() const { return clickedAt_; }
  QWidget* window() const;
  // A window that hides the whole of our button (a fullscreen one) hides it as it hides the menu
  // bar on a Mac; the button, always on top, would stand over it.
  void setCovered(bool covered);

  static constexpr int side = 24;

 signals:
  void clicked();

 private:
  void place();
  void showButton();
  void useTray();

  QSystemTrayIcon* tray_ = nullptr;
  QPoint clickedAt_;
  std::unique_ptr<QWidget> button_;
};

}  // namespace kestrelle
