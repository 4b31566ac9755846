#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

#include "overlay/geometry.h"

namespace kestrelle {

class AppController;

// The content of an edit zone: a faint dot in an empty gap (or a preview of the line a click
// would add while the pointer is over it), a plate behind a gap that has a line. It only draws
// and hands its mouse events to the controller.
class ZoneView : public QWidget {
  Q_OBJECT
 public:
  explicit ZoneView(QWidget* parent = nullptr);

  QPointer<AppController> controller;
  std::optional<Gap> gap;
  bool horizontal = true;

  bool hasLine() const { return hasLine_; }
  void setHasLine(bool value);
  bool hovering() const { return hovering_; }
  void setHovering(bool value);

  // The cursor for the pointer over this zone.
  Qt::CursorShape hoverCursor() const;

  // Without a compositor nothing shows through the zone: it paints this colour beneath its
  // translucent drawing instead, the Dock's own background, so it looks as it would composited.
  // Invalid: fully transparent, for a desktop with a compositor.
  void setBackdrop(const QColor& colour);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  bool hasLine_ = false;
  bool hovering_ = false;
  bool leftPressed_ = false;
  QColor backdrop_;
};

// A tiny borderless window over one gap, at the line windows' level and behind them. Pooled by
// the controller: shown and hidden, never closed.
class ZonePanel : public QWidget {
  Q_OBJECT
 public:
  ZonePanel();

  ZoneView* zone() const { return zone_; }

  void setFrame(const QRect& frame);
  void orderFront();
  void orderOut();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  ZoneView* zone_;
};

}  // namespace kestrelle
