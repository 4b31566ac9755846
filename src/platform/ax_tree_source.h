// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QPointF>
#include <functional>

#include "dock/accessibility.h"
#include "dock/dock_source.h"

namespace kestrelle {

// A Dock that shows itself as the Mac's accessibility tree (the simulated Dock, and the Mac's own):
// its item list read through the Dock reader at every ask, each frame moved from the Dock's space,
// whose origin is the primary screen's top-left, into the desktop's.
class AxTreeSource : public DockSource {
 public:
  AxTreeSource(ax::Client& client, std::function<QPointF()> primaryOrigin)
      : client_(client), primaryOrigin_(std::move(primaryOrigin)) {}
  std::optional<std::vector<DockItem>> items() override;

 private:
  ax::Client& client_;
  std::function<QPointF()> primaryOrigin_;
};

}  // namespace kestrelle
