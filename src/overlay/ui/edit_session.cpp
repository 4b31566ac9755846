// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "overlay/ui/edit_session.h"

#include "overlay/ui/overlay_presenter.h"
#include "settings/line_set.h"
#include "settings/line_settings.h"

namespace kestrelle {

EditSession::EditSession(OverlayPresenter& presenter, const DockSnapshot& dock, QObject* parent)
    : QObject(parent), presenter_(presenter), dock_(dock) {}

void EditSession::press(const Gap& gap, bool hasLine, QPointF pos) {
  gesture_ = Gesture::begin(gap, hasLine, pos);
}

void EditSession::drag(QPointF pos) {
  if (!gesture_ || !gesture_->fromKey) return;
  // The line's window went away (the Dock changed): the release then commits nothing.
  const std::optional<QRectF> frame = presenter_.lineFrame(*gesture_->fromKey, gesture_->dock);
  if (!frame) return;
  // Along its own dock only, where each monitor has one.
  const QRectF rect = Geometry::dockRect(dock_.items, gesture_->dock);
  const Gesture::Follow step = Gesture::follow(*gesture_, pos, rect, dock_.horizontal, *frame);
  gesture_->moved = step.moved;
  gesture_->removing = step.removing;
  presenter_.moveLine(*gesture_->fromKey, gesture_->dock, step.windowOrigin, step.alpha);
}

void EditSession::release(QPointF pos) {
  if (!gesture_) return;
  const Drag gesture = *std::exchange(gesture_, std::nullopt);

  const QSet<QString> lines = LineSet::read();
  const Gesture::Commit c = Gesture::commit(gesture, pos, dock_.gaps, dock_.horizontal, lines);
  if (c.kind == Gesture::Commit::Kind::Remove) LineStyles::remove(c.from);
  if (c.kind == Gesture::Commit::Kind::Move) LineStyles::move(c.from, c.to);
  if (c.lines != LineSet::read()) LineSet::write(c.lines);
  // Puts every window back at its gap, also after a refused or cancelled drop.
  emit ended();
}

void EditSession::cancel() {
  if (!gesture_) return;
  gesture_.reset();
  emit ended();
}

}  // namespace kestrelle
