// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "overlay/ui/overlay_window.h"
#include "settings/line_look.h"

namespace kestrelle {

// Draws one line as a capsule centred in its window, and asks for the line's menu on a
// right-click (or Control-click).
class LineView : public QWidget {
  Q_OBJECT
 public:
  explicit LineView(QWidget* parent = nullptr);

  std::optional<QString> key;
  bool horizontal = true;
  double lineLength = 0;
  LineLook look;

  // The capsule in the view's own coordinates.
  QRectF lineRect() const;

 signals:
  void menuRequested(const QString& key, const QPoint& globalPos);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
};

// A tiny borderless window one level above the Dock that shows one line.
class LineWindow : public OverlayWindow {
  Q_OBJECT
 public:
  explicit LineWindow(OverlaySystem* system = nullptr);

  LineView* line() const { return view_; }

  // Click-through while edit mode is on, so the edit zone beneath gets the pointer.
  void setIgnoresMouseEvents(bool ignore);
  // Without a compositor, the transparent part of a window shows black: clip the window to the
  // capsule itself.
  void updateShape(bool compositorRunning);

 private:
  LineView* view_;
  bool ignoresMouse_ = false;
};

}  // namespace kestrelle
