// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Room for thick lines, and sorting the Dock by category with one undo.
#include <QPointer>
#include <QTimer>

#include "app/app_controller.h"
#include "dock/dock_arranger.h"
#include "dock/dock_spacers.h"
#include "platform/dock_host.h"
#include "settings/line_set.h"

namespace kestrelle {

QSet<QString> AppController::linesNeedingSpace() const {
  const QSet<QString> lines = selected();
  return DockSpacers::linesNeedingSpace(QStringList(lines.cbegin(), lines.cend()), dock_.iconSize);
}

void AppController::syncSpacers() {
  const QSet<QString> wanted = linesNeedingSpace();
  if (syncedSpacers_ && *syncedSpacers_ == wanted) return;
  // Recorded first: the reconciliation's settings write refreshes again from inside, and that
  // nested refresh must find the set already synced. Forgotten again when the Dock's list could
  // not be read or written, so that a later refresh tries again.
  syncedSpacers_ = wanted;
  if (!host_->arranger()->placeSpacers(wanted)) syncedSpacers_.reset();
}

void AppController::sortByCategory() {
  rearrange(/*undo=*/false);
}

void AppController::undoSort() {
  rearrange(/*undo=*/true);
}

bool AppController::spacers() const {
  return host_->arranger() && host_->arranger()->offersSpacers();
}

void AppController::rearrange(bool undo) {
  // A Dock without an arranger has no list of its own to rearrange.
  DockArranger* arranger = host_->arranger();
  if (!arranger) return;
  // A write the Dock's store has not answered yet ends here, whenever the answer comes.
  const QPointer<AppController> self(this);
  arranger->whenSettled([self](const DockArranger::Outcome& outcome) {
    if (!self) return;
    self->rearrangeWaiting_ = false;
    self->rearranged(outcome);
  });
  batchUpdating_ = true;
  const DockArranger::Outcome outcome = undo ? arranger->undo() : arranger->sort(dock_.iconSize);
  batchUpdating_ = false;
  if (!outcome.pending) {
    rearranged(outcome);
    return;
  }
  // Nothing is changed yet and the refresh cycle goes on meanwhile. Only an answer that is slow
  // to come is worth an alert, counted from when the store could answer (past the pauses it
  // takes on purpose), and only for this rearrangement: an earlier one's timer that fires while
  // a later one waits says nothing. The end is told by the settled handler.
  rearrangeWaiting_ = true;
  const quint64 generation = ++rearrangeGeneration_;
  QTimer::singleShot(kSlowAnswerMs + outcome.spacingMs, this, [this, outcome, generation] {
    if (rearrangeWaiting_ && generation == rearrangeGeneration_)
      shell_.alert(outcome.refusal, outcome.detail);
  });
}

void AppController::rearranged(const DockArranger::Outcome& outcome) {
  DockArranger* arranger = host_->arranger();
  if (outcome.changed && arranger && arranger->offersSpacers())
    syncedSpacers_ = outcome.spacersInPlace;
  if (!outcome.refusal.isEmpty()) shell_.alert(outcome.refusal, outcome.detail);
  if (outcome.changed) redrawRearranged();
}

void AppController::redrawRearranged() {
  presenter_.forgetLastRender();
  refresh();
}

}  // namespace kestrelle
