// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "app/windowing_overlay_system.h"

#include "platform/windowing/window_system.h"

namespace kestrelle {

// Passes the overlay's calls on to the windowing functions of the same names and keeps no state;
// only restack() has to convert its argument first.
Qt::WindowFlags WindowingOverlaySystem::unmanaged() const {
  return windowing::unmanaged();
}

void WindowingOverlaySystem::dropTransientFor(quint64 window) {
  windowing::dropTransientFor(window);
}

void WindowingOverlaySystem::flush() {
  windowing::flush();
}

bool WindowingOverlaySystem::compositorRunning() {
  return windowing::compositorRunning();
}

void WindowingOverlaySystem::restack(const std::vector<Stacking::Restack>& steps) {
  std::vector<windowing::StackStep> applied;
  applied.reserve(steps.size());
  // Steps are copied one for one in their given order, and an empty list is still passed on.
  for (const Stacking::Restack& step : steps) applied.push_back({step.window, step.sibling});
  windowing::restack(applied);
}

}  // namespace kestrelle
