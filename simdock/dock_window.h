#pragma once

#include <QPixmap>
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
  // The current frames, in accessibility space.
  const Layout& layout() const { return layout_; }

 signals:
  // The frames changed (at start and whenever the primary screen changes).
  void laidOut();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void relayout();
  void watchPrimaryScreen();
  QPoint windowOrigin() const;  // accessibility space, rounded outwards
  void paintApp(QPainter& painter, const QRectF& icon, std::size_t index) const;
  void paintFolder(QPainter& painter, const QRectF& icon) const;
  void paintTrash(QPainter& painter, const QRectF& icon) const;
  void paintSeparator(QPainter& painter, const QRectF& frame) const;

  DockConfig config_;
  std::vector<QPixmap> icons_;  // per entry; null when the bundle has no icon
  Layout layout_;
};

}  // namespace kestrelle::simdock
