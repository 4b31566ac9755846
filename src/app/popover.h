// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QElapsedTimer>
#include <QRect>
#include <QWidget>
#include <chrono>

namespace kestrelle {

// A frameless panel that hangs from the status item, beside the bar that holds it, kept on
// screen. Created once and reused. It closes on a click elsewhere, but not on
// clicks in the windows it is told to spare (the status item, which toggles it itself, and the
// colour dialog the panel opens).
class Popover : public QWidget {
  Q_OBJECT
 public:
  explicit Popover(QWidget* content);

  // `icon` is the item's place, empty where the tray does not tell it; `click` then stands for it.
  void showFor(const QRect& icon, const QPoint& click);
  // A press somewhere on the desktop: closes unless it landed on the popover or a spared place.
  void pressedAt(const QPoint& globalPos, const QList<QRect>& spared);

  QWidget* content() const { return content_; }
  // True when a press elsewhere closed the panel less than `within` ago.
  bool closedByPressWithin(std::chrono::milliseconds within) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QWidget* content_;
  QElapsedTimer closedByPress_;
  // The window that had the keyboard before the panel took it: it gets it back.
  quint64 previousFocus_ = 0;
};

}  // namespace kestrelle
