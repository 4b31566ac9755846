// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QDir>
#include <QImage>
#include <QString>

// A picture an end-to-end test leaves in the build's screenshots folder, for a person to look at.
inline void saveShot(const QImage& shot, const QString& name) {
  const QString dir = QStringLiteral(KESTRELLE_SHOTS_DIR);
  QDir().mkpath(dir);
  shot.save(dir + '/' + name);
}
