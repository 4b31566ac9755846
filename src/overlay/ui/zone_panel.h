// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

#include "overlay/geometry.h"
#include "overlay/ui/overlay_window.h"
#include "settings/line_look.h"

namespace kestrelle {

// The content of an edit zone: a faint dot in an empty gap (or a preview of the line a click
// would add while the pointer is over it), a plate behind a gap that has a line. It draws what it
// is given and reports the pointer: a left press, the drag that follows and its release, or the
// loss of that press (a menu opened over it, the zone hid) before any release came.
class ZoneView : public QWidget {
  Q_OBJECT
 public:
  explicit ZoneView(QWidget* parent = nullptr);

  std::optional<Gap> gap;
  bool horizontal = true;

  bool hasLine() const { return hasLine_; }
  void setHasLine(bool value);
  bool hovering() const { return hovering_; }
  void setHovering(bool value);

  // The line a click would add, drawn at half opacity while the pointer is over an empty gap;
  // its height is a share of the gap's line length.
  void setPreview(const LineLook& preview);
  // Where the preview's capsule is drawn, in the view's own coordinates; empty while none is.
  QRectF previewRect() const;

  // The cursor for the pointer over this zone.
  Qt::CursorShape hoverCursor() const;

  // Without a compositor nothing shows through the zone: it paints this colour beneath its
  // translucent drawing instead, the Dock's own background, so it looks as it would composited.
  // Invalid: fully transparent, for a desktop with a compositor.
  void setBackdrop(const QColor& colour);

 signals:
  void pressed(QPointF globalPos);
  void dragged(QPointF globalPos);
  void released(QPointF globalPos);
  void pressLost();
  void menuRequested(const QString& key, const QPoint& globalPos);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void losePress();

  bool hasLine_ = false;
  bool hovering_ = false;
  bool leftPressed_ = false;
  LineLook preview_;
  QColor backdrop_;
};

// A tiny borderless window over one gap, at the line windows' level and behind them.
class ZonePanel : public OverlayWindow {
  Q_OBJECT
 public:
  explicit ZonePanel(OverlaySystem* system = nullptr);

  ZoneView* zone() const { return zone_; }

 private:
  ZoneView* zone_;
};

}  // namespace kestrelle
