// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QString>

namespace kestrelle::windowing {

// Whether modifier keys are heard wherever the user holds them. An X client under a Wayland
// compositor (XWayland) hears no key, nor the modifier state, while a Wayland window has the
// focus: there edit mode needs another way in. `sessionType` is XDG_SESSION_TYPE,
// `waylandDisplay` WAYLAND_DISPLAY, `platform` the Qt platform the process runs on.
inline bool keysHeardEverywhere(const QString& sessionType, const QString& waylandDisplay,
                                const QString& platform) {
  if (platform != QLatin1String("xcb")) return true;
  return sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) != 0 &&
         waylandDisplay.isEmpty();
}

}  // namespace kestrelle::windowing
