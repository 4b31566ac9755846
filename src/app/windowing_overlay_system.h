// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include "overlay/ui/overlay_system.h"

namespace kestrelle {

// The overlay's needs answered by the window system Kestrelle runs on.
class WindowingOverlaySystem : public OverlaySystem {
 public:
  Qt::WindowFlags unmanaged() const override;
  void dropTransientFor(quint64 window) override;
  void flush() override;
  bool compositorRunning() override;
  void restack(const std::vector<Stacking::Restack>& steps) override;
};

}  // namespace kestrelle
