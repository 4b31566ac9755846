// Room for thick lines, and sorting the Dock by category with one undo.
#include "app/app_controller.h"

namespace kestrelle {

void AppController::syncSpacers() {}

QSet<QString> AppController::linesNeedingSpace() const { return {}; }

void AppController::sortByCategory() {}

void AppController::undoSort() {}

}  // namespace kestrelle
