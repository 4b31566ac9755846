// The refresh and render cycle: follow the Dock and the settings, place one window per line and,
// in edit mode, one edit zone per gap.
#include <QGuiApplication>
#include <QScreen>
#include <utility>

#include "app/app_controller.h"
#include "app/input_monitor.h"
#include "app/popover.h"
#include "dock/category_sort.h"
#include "dock/dock_reader.h"
#include "overlay/ui/line_window.h"
#include "overlay/ui/window_system.h"
#include "overlay/ui/zone_panel.h"
#include "panel/ui/panel_view.h"
#include "settings/line_settings.h"
#include "settings/prefs_store.h"

namespace kestrelle {

void AppController::refresh() {
  // Trust is read once per tick: every step below sees the same answer.
  const bool trusted = services_.isTrusted && services_.isTrusted();
  // With global key events a press always arrives as one: the X server is asked only while a
  // modifier may be held, so that a release that went astray cannot keep edit mode on.
  const bool ask = modifierMayBeHeld_ || !modifierMonitor_ || !modifierMonitor_->global();
  const Qt::KeyboardModifiers held = ask ? currentModifiers() : Qt::KeyboardModifiers();
  modifierMayBeHeld_ = held != Qt::NoModifier;
  applyEditing(held, trusted);
  // A gesture or a rewrite of the Dock is under way; the next refresh after it catches up.
  if (drag_ || batchUpdating_) return;

  std::optional<std::vector<DockItem>> read;
  if (services_.accessibility && trusted) read = DockReader::items(*services_.accessibility);
  // Most ticks end here: the Dock, the settings and trust as they were, nothing to redraw.
  if (unchangedSinceLastTick(read, trusted)) return;

  if (!read || read->empty()) {
    // Orientation, Dock rectangle, icon size and the spacer state keep their last values.
    items_.clear();
    gaps_.clear();
  } else {
    items_ = std::move(*read);
    horizontal_ = Geometry::isHorizontal(items_);
    // The primary screen as measured here, then the others with its top-left taken off.
    std::vector<QRectF> screens{QRectF(QPointF(), mainSize())};
    for (const QScreen* s : QGuiApplication::screens())
      if (s != QGuiApplication::primaryScreen())
        screens.push_back(QRectF(s->geometry()).translated(-primaryOrigin()));
    gaps_ = Geometry::onScreen(Geometry::gaps(items_, horizontal_), horizontal_, screens);
    dockRect_ = Geometry::toAppKit(Geometry::unionOfFrames(items_), mainHeight());
    if (const std::optional<double> size = Geometry::iconSize(items_)) iconSize_ = *size;
    syncSpacers();
  }
  render();
  mirrorIntoModel(trusted);
  // Settings written by another process show in an open panel at the next tick.
  if (panel_ && popover_->isVisible()) panel_->syncFromStore();
}

bool AppController::unchangedSinceLastTick(const std::optional<std::vector<DockItem>>& read,
                                           bool trusted) {
  // Taken before anything reads the settings, so a write that lands during this tick shows as a
  // change at the next one.
  const quint64 settings = Preferences::standard().generation();
  const double height = mainHeight();
  const bool sameSettings = settingsSeen_ == settings;
  settingsSeen_ = settings;
  const bool sameTrust = std::exchange(trustSeen_, trusted) == trusted;
  const bool sameEditing = std::exchange(editingSeen_, editing_) == editing_;
  const bool sameHeight = std::exchange(mainHeightSeen_, height) == height;
  if (!sameSettings || !sameTrust || !sameEditing || !sameHeight) return false;
  // An empty signature: a render was asked for (screens changed, a drop, a sort), or none yet.
  if (lastRender_.isEmpty()) return false;

  // Exact comparison: a frame that moved by any amount is a change.
  const std::vector<DockItem> none;
  const std::vector<DockItem>& now = read ? *read : none;
  if (now.size() != items_.size()) return false;
  for (std::size_t i = 0; i < now.size(); ++i) {
    const DockItem& a = now[i];
    const DockItem& b = items_[i];
    if (a.key != b.key || a.title != b.title || a.subrole != b.subrole || a.path != b.path ||
        a.frame.x() != b.frame.x() || a.frame.y() != b.frame.y() ||
        a.frame.width() != b.frame.width() || a.frame.height() != b.frame.height())
      return false;
  }
  return true;
}

void AppController::mirrorIntoModel(bool trusted) {
  // Assigned only on a change, so observers hear of changes only.
  const int lineCount = static_cast<int>(selected().size());
  if (model_.lineCount() != lineCount) model_.setLineCount(lineCount);

  if (model_.trusted() != trusted) {
    model_.setTrusted(trusted);
    // Access granted in the settings: bring the welcome window back to the user.
    if (trusted) bringWelcomeToFront();
  }

  // A value that is not a number always counts as changed.
  if (!(model_.iconSize() == iconSize_)) model_.setIconSize(iconSize_);

  const bool canUndo = Preferences::standard()
                           .dictionaryForKey(QString::fromLatin1(CategorySort::undoKey))
                           .has_value();
  if (model_.canUndoSort() != canUndo) model_.setCanUndoSort(canUndo);
}

RenderInputs AppController::readRenderInputs() const {
  RenderInputs in;
  in.colorHex = LineSettings::colorHex();
  in.thickness = LineSettings::thickness();
  in.height = LineSettings::height();
  in.styles = LineStyles::all();
  in.editing = editing_;
  in.lines = selected();
  in.gaps = gaps_;
  in.horizontal = horizontal_;
  in.mainHeight = mainHeight();
  return in;
}

void AppController::render() {
  const RenderInputs in = readRenderInputs();
  QString signature = renderSignature(in);
  if (signature == lastRender_) return;
  lastRender_ = std::move(signature);

  const bool compositor = windowing::compositorRunning();
  std::map<QString, LineWindow*> drawn;
  for (const LinePlacement& placement : planLines(in)) {
    LineWindow* window = nullptr;
    if (auto it = lineWindows_.find(placement.key); it != lineWindows_.end()) {
      window = it->second;
      lineWindows_.erase(it);
    } else {
      window = new LineWindow();
      window->setWindowTitle(QStringLiteral("kestrelle-line ") + placement.key);
    }
    applyLine(window, placement, compositor);
    drawn.emplace(placement.key, window);
  }
  // Whatever was not carried over lost its gap.
  for (auto& [key, window] : lineWindows_) {
    window->orderOut();
    ++windowOps_;
    window->deleteLater();
  }
  lineWindows_ = std::move(drawn);

  renderZones(in, compositor);

  // Lines last, so that at the shared level each line lies in front of the zone beneath it.
  for (auto& [key, window] : lineWindows_) {
    window->orderFront();
    ++windowOps_;
  }
  // Ordered front means above everything; then back down to just above the Dock.
  restackOverlays();
  windowing::flush();
}

void AppController::renderZones(const RenderInputs& in, bool compositor) {
  const std::vector<Gap> zones = editing_ ? gaps_ : std::vector<Gap>{};
  // The pool only grows; panels beyond today's gaps wait hidden for a longer Dock.
  while (zonePanels_.size() < zones.size()) {
    auto* panel = new ZonePanel();
    panel->zone()->controller = this;
    zonePanels_.push_back(panel);
  }
  for (std::size_t i = 0; i < zonePanels_.size(); ++i) {
    ZonePanel* panel = zonePanels_[i];
    if (i >= zones.size()) {
      if (panel->isVisible()) {
        panel->orderOut();
        ++windowOps_;
      }
      continue;
    }
    const Gap& gap = zones[i];
    ZoneView* zone = panel->zone();
    zone->gap = gap;
    zone->horizontal = horizontal_;
    zone->setHasLine(in.lines.contains(gap.leftKey));
    zone->setHovering(false);
    zone->setBackdrop(compositor ? QColor() : QColor::fromRgb(windowing::kDockBackdrop));
    const QString title = QStringLiteral("kestrelle-zone ") + gap.leftKey;
    if (panel->windowTitle() != title) panel->setWindowTitle(title);
    const QRectF frame =
        toDesktop(Geometry::toAppKit(Geometry::zoneRect(gap, horizontal_), in.mainHeight));
    panel->setFrame(
        QRect(qRound(frame.x()), qRound(frame.y()), qRound(frame.width()), qRound(frame.height())));
    panel->orderFront();
    windowOps_ += 2;
  }
}

void AppController::applyLine(LineWindow* window, const LinePlacement& placement, bool compositor) {
  // Undoes the dimming of a line that a drag had marked for removal.
  window->setWindowOpacity(1.0);
  LineView* view = window->line();
  view->controller = this;
  view->key = placement.key;
  view->horizontal = horizontal_;
  view->lineLength = placement.lineLength;
  view->color = QColor::fromRgbF(
      static_cast<float>(placement.color.r), static_cast<float>(placement.color.g),
      static_cast<float>(placement.color.b), static_cast<float>(placement.color.a));
  view->thickness = placement.thickness;
  window->setIgnoresMouseEvents(placement.ignoresMouse);
  // Rounded position and size, not the enclosing pixels: a 10-point window stays 10 pixels wide.
  const QRectF frame = toDesktop(placement.frame);
  window->setFrame(
      QRect(qRound(frame.x()), qRound(frame.y()), qRound(frame.width()), qRound(frame.height())));
  window->updateShape(compositor);
  windowOps_ += 4;
}

}  // namespace kestrelle
