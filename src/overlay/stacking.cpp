#include "overlay/stacking.h"

namespace kestrelle::Stacking {

std::vector<Restack> aboveDock(WindowId dock, const std::vector<WindowId>& zones,
                               const std::vector<WindowId>& lines) {
  std::vector<Restack> steps;
  if (dock == 0) return steps;
  WindowId below = dock;
  for (const std::vector<WindowId>* layer : {&zones, &lines}) {
    for (WindowId window : *layer) {
      if (window == 0 || window == dock) continue;
      steps.push_back({window, below});
      below = window;
    }
  }
  return steps;
}

}  // namespace kestrelle::Stacking
