// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/windowing/agent_windows.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include "platform/windowing/window_system.h"

namespace kestrelle::windowing {

AgentWindows::AgentWindows(QObject* parent) : QObject(parent) {
  QCoreApplication::instance()->installEventFilter(this);
}

bool AgentWindows::eventFilter(QObject* watched, QEvent* event) {
  // A widget's show event comes after its native window exists and before it is mapped, and the
  // window manager takes the property off again when the window is withdrawn: every show sets it.
  if (event->type() == QEvent::Show) {
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->isWindow() &&
        !widget->windowFlags().testFlag(Qt::X11BypassWindowManagerHint))
      keepOffTaskbar(widget->internalWinId());
  }
  return false;
}

}  // namespace kestrelle::windowing
