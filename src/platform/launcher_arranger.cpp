/*
 * Lets a launcher list be sorted and restored through the common arranger interface; the icon size
 * is ignored.
 */
#include "platform/launcher_arranger.h"

namespace kestrelle {
namespace {

// Fields not named here keep their defaults.
DockArranger::Outcome from(const LauncherSort::Outcome& outcome) {
  return {.changed = outcome.changed, .refusal = outcome.failure, .detail = outcome.detail};
}

}  // namespace

DockArranger::Outcome LauncherArranger::sort(double) {
  return from(LauncherSort::sort(store_));
}

DockArranger::Outcome LauncherArranger::undo() {
  return from(LauncherSort::undo(store_));
}

QString LauncherArranger::undoKey() const {
  return QString::fromLatin1(LauncherSort::undoKey);
}

}  // namespace kestrelle
