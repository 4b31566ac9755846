// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "dock_model.h"
#include "layout.h"

namespace kestrelle::simdock {

// The Dock itself: one frameless window of the dock type, titled "Dock", covering the item frames
// along an edge of the primary screen.
class DockWindow : public QWidget {
  Q_OBJECT
 public:
  explicit DockWindow(DockConfig config, QWidget* parent = nullptr);

  const std::vector<DockEntry>& entries() const { return config_.entries; }
  // The current frames, in accessibility space: where the items are now, also while an
  // auto-hiding Dock slides or is hidden off screen.
  const Layout& layout() const { return current_; }
  // 0 shown, 1 hidden.
  double hiddenFraction() const { return hidden_; }

 signals:
  // The frames changed (at start and whenever the primary screen changes).
  void laidOut();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void relayout();
  void place();
  void watchPrimaryScreen();
  void watchPointer();
  void slideTo(double target);
  void slideStep();
  QPoint windowOrigin() const;  // accessibility space, rounded outwards
  void paintApp(QPainter& painter, const QRectF& icon, std::size_t index) const;
  void paintFolder(QPainter& painter, const QRectF& icon) const;
  void paintTrash(QPainter& painter, const QRectF& icon) const;
  void paintSeparator(QPainter& painter, const QRectF& frame) const;

  DockConfig config_;
  std::vector<QPixmap> icons_;  // per entry; null when the bundle has no icon
  Layout layout_;               // where the items stand while the Dock is shown
  Layout current_;              // where they are now
  double hidden_ = 0;
  double slideFrom_ = 0;
  double slideTarget_ = 0;
  QElapsedTimer slideClock_;
  QTimer slideTimer_;
  QTimer pointerTimer_;
  QTimer hideDelay_;
};

}  // namespace kestrelle::simdock
