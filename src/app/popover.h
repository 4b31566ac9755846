#pragma once

#include <QRect>
#include <QWidget>

namespace kestrelle {

// A frameless panel that hangs below the status item (above it when the item sits low on the
// screen), kept on screen. Created once and reused. It closes on a click elsewhere, but not on
// clicks in the windows it is told to spare (the status item, which toggles it itself, and the
// colour dialog the panel opens).
class Popover : public QWidget {
  Q_OBJECT
 public:
  explicit Popover(QWidget* content);

  void showBelow(const QRect& anchor);
  // A press somewhere on the desktop: closes unless it landed on the popover or a spared place.
  void pressedAt(const QPoint& globalPos, const QList<QRect>& spared);

  QWidget* content() const { return content_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* content_;
};

}  // namespace kestrelle
