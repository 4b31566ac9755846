// Edit mode and the gestures on edit zones: adding, moving and removing lines with the mouse.
#include <QGuiApplication>

#include "app/app_controller.h"
#include "overlay/edit_mode.h"
#include "overlay/ui/line_window.h"
#include "overlay/ui/window_system.h"
#include "overlay/ui/zone_panel.h"
#include "settings/line_settings.h"

namespace kestrelle {

Qt::KeyboardModifiers AppController::currentModifiers() const {
  if (services_.modifiers) return services_.modifiers();
  // The global state from the window system, not the last event this process happened to see.
  return QGuiApplication::queryKeyboardModifiers();
}

void AppController::updateEditing(Qt::KeyboardModifiers flags) {
  modifierMayBeHeld_ = flags != Qt::NoModifier;
  applyEditing(flags, services_.isTrusted && services_.isTrusted());
}

void AppController::applyEditing(Qt::KeyboardModifiers flags, bool trusted) {
  const bool force = EditMode::forcedBy(qgetenv(EditMode::forceVariable));
  const bool wanted = EditMode::wanted(flags, trusted, force);
  // Never in the middle of a gesture: releasing Option mid-drag keeps the zones until the release.
  if (wanted == editing_ || drag_) return;
  editing_ = wanted;
  if (!editing_) {
    // A zone may have left its cursor behind.
    for (ZonePanel* panel : zonePanels_) panel->zone()->setCursor(Qt::ArrowCursor);
  }
  render();
}

void AppController::zoneMouseDown(ZoneView* zone, QPointF globalPos) {
  if (!zone || !zone->gap) return;
  drag_ = Gesture::begin(*zone->gap, zone->hasLine(), toWindowSpace(globalPos));
}

void AppController::zoneMouseDragged(QPointF globalPos) {
  if (!drag_ || !drag_->fromKey) return;
  const auto it = lineWindows_.find(*drag_->fromKey);
  // The line's window went away (the Dock changed): the release then commits nothing.
  if (it == lineWindows_.end()) return;
  LineWindow* window = it->second;

  const QRectF frame = fromDesktop(QRectF(window->geometry()));
  const Gesture::Follow step =
      Gesture::follow(*drag_, toWindowSpace(globalPos), dockRect_, horizontal_, frame);
  drag_->moved = step.moved;
  drag_->removing = step.removing;

  const QRectF moved = toDesktop(QRectF(step.windowOrigin, frame.size()));
  window->move(qRound(moved.x()), qRound(moved.y()));
  window->setWindowOpacity(step.alpha);
  windowOps_ += 2;
  windowing::flush();
}

void AppController::zoneMouseUp(ZoneView*, QPointF globalPos) {
  if (!drag_) return;
  const Drag gesture = *drag_;
  drag_.reset();

  const QSet<QString> lines = selected();
  const Gesture::Commit c =
      Gesture::commit(gesture, toWindowSpace(globalPos), gaps_, horizontal_, mainHeight(), lines);
  // The style store first, then the line set.
  if (c.kind == Gesture::Commit::Kind::Remove) LineStyles::remove(c.from);
  if (c.kind == Gesture::Commit::Kind::Move) LineStyles::move(c.from, c.to);
  if (c.lines != selected()) setSelected(c.lines);

  // Puts every window back at its gap, also after a refused or cancelled drop.
  lastRender_.clear();
  refresh();
}

}  // namespace kestrelle
