#pragma once

#include <QColor>
#include <QWidget>

#include "dock/dock_item.h"

namespace kestrelle {

// Six app icons in a dark Dock-like strip with two lines, in the current global style and at the
// proportions of the user's Dock. Paints the pure layout of StylePreviewLayout.
class StylePreview : public QWidget {
  Q_OBJECT
 public:
  explicit StylePreview(QWidget* parent = nullptr);

  // Redraws only when something changed.
  void set(const QColor& color, double thickness, bool spaced, double dockIconSize, double height);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  static const char* const apps[6];

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_ = Qt::white;
  double thickness_ = 1;
  bool spaced_ = false;
  double dockIconSize_ = kDefaultIconSize;
  double height_ = 1;
};

}  // namespace kestrelle
