// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/ax_tree_source.h"

#include "dock/dock_reader.h"
#include "overlay/geometry.h"

namespace kestrelle {

// Reads the Dock's items afresh through the client and moves them into desktop coordinates; a
// failed read, or a missing origin function, skips the move.
std::optional<std::vector<DockItem>> AxTreeSource::items() {
  std::optional<std::vector<DockItem>> read = DockReader::items(client_);
  if (read && primaryOrigin_) read = Geometry::toDesktop(std::move(*read), primaryOrigin_());
  return read;
}

}  // namespace kestrelle
