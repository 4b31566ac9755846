// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QObject>

namespace kestrelle::windowing {

// Watches every window of the application as it is shown and keeps the ones a window manager
// manages (the welcome window, the panel, dialogs and alerts) off taskbars and docks: an agent has
// no app icon of its own, and on a dock that shows running apps one would push every icon after
// it along, the lines with them.
class AgentWindows : public QObject {
 public:
  // Installed on the application, which it outlives not.
  explicit AgentWindows(QObject* parent = nullptr);
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kestrelle::windowing
