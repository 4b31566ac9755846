// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "overlay/ui/overlay_presenter.h"

#include <QTimer>

#include "overlay/ui/line_window.h"
#include "overlay/ui/zone_panel.h"

namespace kestrelle {
namespace {

// An item's key as a person reads it: /Applications/Mail.app and file:///…/mail.desktop say
// "Mail" and "mail".
QString readableName(const QString& key) {
  QString name = key.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
  for (const char* suffix : {".app", ".desktop", ".dockitem"}) {
    if (name.endsWith(QLatin1String(suffix))) name.chop(qsizetype(qstrlen(suffix)));
  }
  // A key made only of slashes or a suffix, such as /.app, leaves an empty name, so the whole key
  // is shown instead.
  return name.isEmpty() ? key : name;
}

// Rounded position and size, not the enclosing pixels: a 10-point window stays 10 pixels wide.
QRect pixels(const QRectF& frame) {
  // Position and size are rounded apart: x 10.5 with width 10 becomes x 11, width 10, where the
  // enclosing pixels would run from 10 to 21 and be 11 wide.
  return QRect(qRound(frame.x()), qRound(frame.y()), qRound(frame.width()), qRound(frame.height()));
}

}  // namespace

OverlayPresenter::OverlayPresenter(OverlaySystem& system,
                                   std::function<Stacking::WindowId()> dockWindow, QObject* parent)
    : QObject(parent), system_(system), dockWindow_(std::move(dockWindow)) {}

OverlayPresenter::~OverlayPresenter() {
  // The windows are made without a parent, so no QObject parent frees them. Lines dropped by a
  // render have already left the map and are not deleted twice.
  for (auto& [dock, windows] : lineWindows_)
    for (auto& [key, window] : windows) delete window;
  for (ZonePanel* panel : zonePanels_) delete panel;
}

// Line windows are carried over by dock and key: each placement takes its window out of
// `lineWindows_` or makes a new one, and what remains there has lost its placement. Zones are
// ordered front before lines, and one restack then brings them all down to the Dock.
bool OverlayPresenter::render(const RenderInputs& in) {
  RenderSignature signature = renderSignature(in);
  // An empty `lastRender_` equals no signature, so the first render and the one after
  // forgetLastRender go through.
  if (lastRender_ == signature) return false;
  lastRender_ = std::move(signature);

  const bool compositor = system_.compositorRunning();
  std::map<int, LineWindows> drawn;
  for (const LinePlacement& placement : planLines(in)) {
    LineWindow* window = nullptr;
    LineWindows& before = lineWindows_[placement.dock];
    if (auto it = before.find(placement.key); it != before.end()) {
      window = it->second;
      // Taking the entry out marks the window as used; the cleanup below would otherwise hide and
      // delete it.
      before.erase(it);
    } else {
      window = new LineWindow(&system_);
      window->setWindowTitle(QStringLiteral("kestrelle-line ") + placement.key);
      window->setAccessibleName(tr("Line after %1").arg(readableName(placement.key)));
      // Connected once, when the window is made: connecting at each render would make a reused
      // window send its menu request several times.
      connect(window->line(), &LineView::menuRequested, this, &OverlayPresenter::lineMenuRequested);
    }
    applyLine(window, placement, in.horizontal, compositor);
    drawn[placement.dock].emplace(placement.key, window);
  }
  // Whatever was not carried over lost its gap.
  for (auto& [dock, windows] : lineWindows_) {
    for (auto& [key, window] : windows) {
      // Hidden at once, but deleted only from the event loop, so a window whose own handler is
      // still on the call stack is not destroyed under it.
      window->orderOut();
      window->deleteLater();
    }
  }
  lineWindows_ = std::move(drawn);

  renderZones(in, compositor);

  // Lines last, so that at the shared level each line lies in front of the zone beneath it.
  for (auto& [dock, windows] : lineWindows_) {
    for (auto& [key, window] : windows) {
      window->orderFront();
    }
  }
  // Ordered front means above everything; then back down to just above the Dock.
  restack();
  system_.flush();
  return true;
}

ZonePanel* OverlayPresenter::newZonePanel() {
  auto* panel = new ZonePanel(&system_);
  ZoneView* zone = panel->zone();
  // The gap and its line are read at the press, not bound here, because a later render may give
  // this panel another gap.
  connect(zone, &ZoneView::pressed, this, [this, zone](QPointF pos) {
    if (zone->gap) emit zonePressed(*zone->gap, zone->hasLine(), pos);
  });
  connect(zone, &ZoneView::dragged, this, &OverlayPresenter::zoneDragged);
  connect(zone, &ZoneView::released, this, &OverlayPresenter::zoneReleased);
  connect(zone, &ZoneView::pressLost, this, &OverlayPresenter::zonePressLost);
  connect(zone, &ZoneView::menuRequested, this, &OverlayPresenter::lineMenuRequested);
  return panel;
}

void OverlayPresenter::renderZones(const RenderInputs& in, bool compositor) {
  // Outside edit mode the list is empty, and the loop below hides every visible panel. With 8
  // panels and 5 gaps it hides panels 5 to 7, counted from 0.
  const std::vector<Gap> zones = in.editing ? in.gaps : std::vector<Gap>{};
  // The pool only grows; panels beyond today's gaps wait hidden for a longer Dock.
  while (zonePanels_.size() < zones.size()) zonePanels_.push_back(newZonePanel());

  for (std::size_t i = 0; i < zonePanels_.size(); ++i) {
    ZonePanel* panel = zonePanels_[i];
    if (i >= zones.size()) {
      if (panel->isVisible()) {
        panel->orderOut();
      }
      continue;
    }
    const Gap& gap = zones[i];
    ZoneView* zone = panel->zone();
    zone->gap = gap;
    zone->horizontal = in.horizontal;
    zone->setHasLine(in.lines.contains(gap.leftKey));
    // The panel may now stand at another gap, so an old hover must not carry over; the next
    // enterEvent or hoverAt sets it again.
    zone->setHovering(false);
    zone->setPreview(in.look);
    zone->setBackdrop(compositor ? QColor() : QColor::fromRgb(backdrop_));
    const QString title = QStringLiteral("kestrelle-zone ") + gap.leftKey;
    if (panel->windowTitle() != title) {
      panel->setWindowTitle(title);
      panel->setAccessibleName(tr("Place for a line after %1").arg(readableName(gap.leftKey)));
    }
    panel->setFrame(pixels(Geometry::zoneRect(gap, in.horizontal)));
    panel->orderFront();
  }
}

void OverlayPresenter::applyLine(LineWindow* window, const LinePlacement& placement,
                                 bool horizontal, bool compositor) {
  // Undoes the dimming of a line that a drag had marked for removal.
  window->setOpacity(1.0);
  LineView* view = window->line();
  view->key = placement.key;
  view->horizontal = horizontal;
  view->lineLength = placement.lineLength;
  view->look = placement.look;
  window->setIgnoresMouseEvents(placement.ignoresMouse);
  window->setFrame(pixels(placement.frame));
  // Must follow setFrame: the mask is cut from the view's lineRect, which depends on the view's
  // size and on the length and look set above.
  window->updateShape(compositor);
}

// Appends to both lists without clearing them. Lines come in the maps' order, by dock and then by
// key.
void OverlayPresenter::shownWindows(std::vector<Stacking::WindowId>& zones,
                                    std::vector<Stacking::WindowId>& lines) const {
  for (ZonePanel* panel : zonePanels_) {
    if (panel->isVisible()) zones.push_back(panel->internalWinId());
  }
  for (const auto& [dock, windows] : lineWindows_) {
    for (const auto& [key, window] : windows)
      if (window->isVisible()) lines.push_back(window->internalWinId());
  }
}

void OverlayPresenter::followRestack(Stacking::WindowId window, Stacking::WindowId sibling) {
  const Stacking::WindowId dock = dockWindow_ ? dockWindow_() : 0;
  if (dock == 0) return;
  std::vector<Stacking::WindowId> overlays;
  std::vector<Stacking::WindowId> lines;
  shownWindows(overlays, lines);
  overlays.insert(overlays.end(), lines.begin(), lines.end());
  if (Stacking::cutsIn(window, sibling, dock, overlays)) restack();
}

void OverlayPresenter::restack() {
  const Stacking::WindowId dock = dockWindow_ ? dockWindow_() : 0;
  if (dock == 0) return;
  std::vector<Stacking::WindowId> zones;
  std::vector<Stacking::WindowId> lines;
  shownWindows(zones, lines);
  // For Dock D, zones Z1 and Z2 and line L1 the steps are Z1 above D, Z2 above Z1, L1 above Z2.
  // They bypass the windows' own methods, so these three are counted here.
  const std::vector<Stacking::Restack> steps = Stacking::aboveDock(dock, zones, lines);
  system_.restack(steps);
  system_.counted(steps.size());
}

// A dock without lines gets a shared empty map, and asking adds no entry. A reference into
// `lineWindows_` holds only until the next render replaces the maps.
const std::map<QString, LineWindow*>& OverlayPresenter::lineWindows(int dock) const {
  static const LineWindows none;
  const auto it = lineWindows_.find(dock);
  return it == lineWindows_.end() ? none : it->second;
}

std::optional<QRectF> OverlayPresenter::lineFrame(const QString& key, int dock) const {
  const LineWindows& windows = lineWindows(dock);
  const auto it = windows.find(key);
  if (it == windows.end()) return std::nullopt;
  return QRectF(it->second->geometry());
}

// `lastRender_` does not learn of the move. If the inputs are unchanged after a drag, only
// forgetLastRender makes the next render put the window back at its gap.
void OverlayPresenter::moveLine(const QString& key, int dock, QPointF topLeft, double alpha) {
  const LineWindows& windows = lineWindows(dock);
  const auto it = windows.find(key);
  if (it == windows.end()) return;
  it->second->moveTo(QPoint(qRound(topLeft.x()), qRound(topLeft.y())));
  it->second->setOpacity(alpha);
  system_.flush();
}

std::vector<ZonePress::Zone> OverlayPresenter::shownZones(std::vector<ZoneView*>& views) const {
  std::vector<ZonePress::Zone> zones;
  for (ZonePanel* panel : zonePanels_) {
    // A skipped panel is missing from both lists, so an index into the zones is also the index of
    // its view.
    if (!panel->isVisible() || !panel->zone()->gap) continue;
    zones.push_back({QRectF(panel->geometry()), panel->zone()->hasLine()});
    views.push_back(panel->zone());
  }
  return zones;
}

void OverlayPresenter::hoverAt(std::optional<QPointF> globalPos) {
  std::vector<ZoneView*> views;
  const std::vector<ZonePress::Zone> zones = shownZones(views);
  const std::optional<std::size_t> under =
      globalPos ? ZonePress::zoneAt(*globalPos, zones) : std::nullopt;
  // Only a change repaints: the pointer resting over the Dock costs nothing.
  for (std::size_t i = 0; i < views.size(); ++i) {
    // An empty `under` equals no index, so a pointer over no zone clears every hover.
    const bool hovering = under == i;
    if (views[i]->hovering() != hovering) views[i]->setHovering(hovering);
  }
}

ZonePress::Action OverlayPresenter::buttonPressedAt(int button, QPointF globalPos) {
  std::vector<ZoneView*> views;
  const std::vector<ZonePress::Zone> zones = shownZones(views);
  const ZonePress::Decision d = ZonePress::decide(button, globalPos, zones);
  if (!d.zone) return d.action;
  const ZoneView* zone = views[*d.zone];
  if (d.action == ZonePress::Action::Gesture)
    emit zonePressed(*zone->gap, zone->hasLine(), globalPos);
  if (d.action == ZonePress::Action::Menu) {
    // After the press is let go: the menu's own grab of the pointer must come after it.
    QTimer::singleShot(0, this, [this, key = zone->gap->leftKey, pos = globalPos.toPoint()] {
      // Key and position are copies from the press, since a render may have changed the zone's gap
      // by now.
      emit lineMenuRequested(key, pos);
    });
  }
  return d.action;
}

void OverlayPresenter::resetZoneCursors() {
  for (ZonePanel* panel : zonePanels_) panel->zone()->setCursor(Qt::ArrowCursor);
}

}  // namespace kestrelle
