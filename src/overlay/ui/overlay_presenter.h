// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "overlay/render_plan.h"
#include "overlay/stacking.h"
#include "overlay/ui/overlay_system.h"
#include "overlay/zone_press.h"

namespace kestrelle {

class LineWindow;
class ZonePanel;
class ZoneView;

// The overlay's windows: one line window per placed line, keyed by its dock and the line's item
// key (a desktop may show a dock on each monitor, each with the same lines), and in
// edit mode one edit zone per gap from a pool that only grows. It places what the render plan
// decides, keeps every shown window directly above the Dock's window, counts its window
// operations, and passes on what the pointer does in them. Windows are reused: ordered out, never
// closed.
class OverlayPresenter : public QObject {
  Q_OBJECT
 public:
  // `system` is what the windows ask of the window system beyond Qt, and counts their operations;
  // `dockWindow` names the Dock's window to stack above; 0 while there is none.
  OverlayPresenter(OverlaySystem& system, std::function<Stacking::WindowId()> dockWindow,
                   QObject* parent = nullptr);
  ~OverlayPresenter() override;

  // Shows what these inputs plan, unless it is what the last render showed. True when it placed
  // windows.
  bool render(const RenderInputs& in);
  // What the edit zones paint beneath their drawing where no compositor lets the Dock show
  // through: the Dock host's colour.
  void setBackdrop(QRgb backdrop) { backdrop_ = backdrop; }

  // The next render places every window again, as after a drop or a rewrite of the Dock.
  void forgetLastRender() { lastRender_.reset(); }
  bool hasRendered() const { return lastRender_.has_value(); }

  // Keeps every shown overlay directly above the Dock's window, the lines in front of the zones.
  void restack();
  // Another window now stands directly above `sibling`: if it came between the Dock and the
  // overlays, the overlays go back down under it, so that it covers them as it covers the Dock.
  void followRestack(Stacking::WindowId window, Stacking::WindowId sibling);

  // A line window that follows the pointer during a drag: its frame now, and a move with a
  // fading alpha. Absent, and nothing moved, while the line has no window.
  std::optional<QRectF> lineFrame(const QString& key, int dock = 0) const;
  void moveLine(const QString& key, int dock, QPointF topLeft, double alpha);

  // A button pressed with Alt where the zones' windows hear no click of their own (the Dock's
  // shell takes the pointer there): the same gesture or menu as a press in the zone under it
  // would bring, or nothing where no zone is shown. The menu opens once the press is handled.
  ZonePress::Action buttonPressedAt(int button, QPointF globalPos);

  // The pointer's place where the zones' windows hear no entering or leaving of their own: the
  // zone under it previews its line as if entered. Absent: the pointer is over none.
  void hoverAt(std::optional<QPointF> globalPos);

  // The zones shown now, as the press rules take them.
  std::vector<ZonePress::Zone> shownZones() const {
    std::vector<ZoneView*> views;
    return shownZones(views);
  }

  // Puts the arrow back on every zone: a zone may leave its cursor behind when edit mode ends.
  void resetZoneCursors();

  // One dock's line windows by key; the first dock's where there is one.
  const std::map<QString, LineWindow*>& lineWindows(int dock = 0) const;
  const std::vector<ZonePanel*>& zonePanels() const { return zonePanels_; }
  // Window operations made so far on the overlay's windows (frames, alpha, ordering, shapes,
  // click-through, restacks), as the windows made them: for tests and benchmarks.
  quint64 windowOperations() const { return system_.operations(); }

 signals:
  // The pointer in an edit zone, in the desktop's coordinates.
  void zonePressed(const Gap& gap, bool hasLine, QPointF globalPos);
  void zoneDragged(QPointF globalPos);
  void zoneReleased(QPointF globalPos);
  void zonePressLost();
  // A right-click on a line, or on the zone of a gap that has one.
  void lineMenuRequested(const QString& key, const QPoint& globalPos);

 private:
  void applyLine(LineWindow* window, const LinePlacement& placement, bool horizontal,
                 bool compositor);
  void renderZones(const RenderInputs& in, bool compositor);
  // The shown overlays bottom to top: zones, then lines.
  void shownWindows(std::vector<Stacking::WindowId>& zones,
                    std::vector<Stacking::WindowId>& lines) const;
  ZonePanel* newZonePanel();
  // The shown zones, as the press rules take them, and their views in the same order.
  std::vector<ZonePress::Zone> shownZones(std::vector<ZoneView*>& views) const;

  OverlaySystem& system_;
  std::function<Stacking::WindowId()> dockWindow_;
  std::optional<RenderSignature> lastRender_;
  using LineWindows = std::map<QString, LineWindow*>;
  // By dock, then by key.
  std::map<int, LineWindows> lineWindows_;
  std::vector<ZonePanel*> zonePanels_;
  QRgb backdrop_ = 0xff000000;
};

}  // namespace kestrelle
