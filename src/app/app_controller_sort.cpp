// Room for thick lines, and sorting the Dock by category with one undo.
#include "app/app_controller.h"
#include "dock/dock_prefs.h"
#include "dock/dock_spacers.h"
#include "dock/launcher_sort.h"
#include "dock/sort_transaction.h"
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
  if (DockSpacers::reconcile(wanted, /*restart=*/true) == DockSpacers::Reconciled::Failed)
    syncedSpacers_.reset();
}

void AppController::sortByCategory() {
  rearrange(/*undo=*/false);
}

void AppController::undoSort() {
  rearrange(/*undo=*/true);
}

void AppController::rearrange(bool undo) {
  if (services_.launchers) {
    rearrangeLaunchers(undo);
  } else if (services_.rearrangeable) {
    rearrangeDockList(undo);
  }
  // Otherwise the Dock has no list of its own to rearrange: the simulated Dock's list would be
  // rewritten for apps that are not there.
}

void AppController::rearrangeLaunchers(bool undo) {
  batchUpdating_ = true;
  const LauncherSort::Outcome outcome =
      undo ? LauncherSort::undo(*services_.launchers) : LauncherSort::sort(*services_.launchers);
  batchUpdating_ = false;
  if (!outcome.failure.isEmpty()) shell_.alert(outcome.failure, outcome.detail);
  if (outcome.changed) redrawRearranged();
}

void AppController::rearrangeDockList(bool undo) {
  batchUpdating_ = true;
  const SortTransaction::Outcome outcome =
      undo ? SortTransaction::undo() : SortTransaction::sort(dock_.iconSize);
  if (outcome.changed) syncedSpacers_ = outcome.reconciledSpacers;
  if (outcome.restartDock) DockPrefs::restartDock();
  batchUpdating_ = false;
  if (outcome.changed) redrawRearranged();
}

void AppController::redrawRearranged() {
  presenter_.forgetLastRender();
  refresh();
}

}  // namespace kestrelle
