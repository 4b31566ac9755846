// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QColor>

#include "settings/line_settings.h"

// The settings' colours as Qt paints them, and back. The one place the two meet.
namespace kestrelle {

inline QColor toQColor(const Rgba& c) {
  return QColor::fromRgbF(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b),
                          static_cast<float>(c.a));
}

inline Rgba toRgba(const QColor& color) {
  const QColor c = color.toRgb();
  return {c.redF(), c.greenF(), c.blueF(), c.alphaF()};
}

}  // namespace kestrelle
