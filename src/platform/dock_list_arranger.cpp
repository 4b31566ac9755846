/*
 * Carries out what may be done to the Dock's list by handing it on. Sorting and undoing run as
 * settings transactions, whose outcome is then turned into a Dock restart and an answer for the
 * caller. Placing spacers skips the transactions and asks the spacer code to restart the Dock
 * itself.
 */
#include "platform/dock_list_arranger.h"

#include <QCoreApplication>

#include "dock/category_sort.h"
#include "dock/dock_prefs.h"
#include "dock/dock_spacers.h"
#include "platform/dock_list_sort.h"

namespace kestrelle {
namespace {

DockArranger::Outcome applied(const SortTransaction::Outcome& outcome) {
  if (outcome.restartDock) DockPrefs::restartDock();
  // A failed write is silent, but a way back that failed too leaves the settings out of step
  // with the Dock: that is said.
  if (outcome.rollbackFailed)
    return {.changed = false,
            .refusal = QCoreApplication::translate("Sort", "Couldn't put the settings back"),
            .detail = QCoreApplication::translate(
                "Sort",
                "The Dock's list could not be rewritten, so it is as it was; "
                "but Kestrelle's settings could not be written back either, "
                "and Undo or the spacers may not match the Dock."),
            .spacersInPlace = std::nullopt};
  // An outcome with nothing changed and no failed way back ends here too, as a plain "not changed"
  // without a refusal.
  return {.changed = outcome.changed, .spacersInPlace = outcome.reconciledSpacers};
}

}  // namespace

DockArranger::Outcome DockListArranger::sort(double iconSize) {
  return applied(SortTransaction::sort(iconSize));
}

DockArranger::Outcome DockListArranger::undo() {
  return applied(SortTransaction::undo());
}

QString DockListArranger::undoKey() const {
  return QString::fromLatin1(CategorySort::undoKey);
}

bool DockListArranger::placeSpacers(const QSet<QString>& wanted) {
  // Only Failed counts as false; whatever else reconcile() reports is success.
  return DockSpacers::reconcile(wanted, /*restart=*/true) != DockSpacers::Reconciled::Failed;
}

}  // namespace kestrelle
