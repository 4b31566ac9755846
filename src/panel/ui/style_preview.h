// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QWidget>

#include "dock/dock_item.h"
#include "settings/line_look.h"

namespace kestrelle {

// Six app icons in a dark Dock-like strip with two lines, in the current global style and at the
// proportions of the user's Dock. Paints the pure layout of StylePreviewLayout.
class StylePreview : public QWidget {
  Q_OBJECT
 public:
  explicit StylePreview(QWidget* parent = nullptr);

  // Redraws only when something changed.
  void set(const LineLook& look, bool spaced, double dockIconSize);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  static const char* const apps[6];

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  LineLook look_;
  bool spaced_ = false;
  double dockIconSize_ = kDefaultIconSize;
};

}  // namespace kestrelle
