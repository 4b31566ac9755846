// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/dock_hosts_screens.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSizeF>

namespace kestrelle::HostScreens {

QPoint primaryOrigin() {
  const QScreen* primary = QGuiApplication::primaryScreen();
  return primary ? primary->geometry().topLeft() : QPoint();
}

std::vector<InPixels> inPixels() {
  std::vector<InPixels> screens;
  for (const QScreen* s : QGuiApplication::screens()) {
    const double ratio = s->devicePixelRatio();
    // Only the size is scaled: 1280x720 points at (2560, 0) with ratio 1.5 become 1920x1080
    // pixels, still at (2560, 0). A fractional size is rounded to whole pixels.
    screens.push_back(
        {QRect(s->geometry().topLeft(), (QSizeF(s->geometry().size()) * ratio).toSize()), ratio});
  }
  return screens;
}

}  // namespace kestrelle::HostScreens
