// Room for thick lines, and sorting the Dock by category with one undo.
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
  batchUpdating_ = true;
  const DockArranger::Outcome outcome = undo ? arranger->undo() : arranger->sort(dock_.iconSize);
  if (outcome.changed && arranger->offersSpacers()) syncedSpacers_ = outcome.spacersInPlace;
  batchUpdating_ = false;
  if (!outcome.refusal.isEmpty()) shell_.alert(outcome.refusal, outcome.detail);
  if (outcome.changed) redrawRearranged();
}

void AppController::redrawRearranged() {
  presenter_.forgetLastRender();
  refresh();
}

}  // namespace kestrelle
