// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QRectF>
#include <QString>

#include "dock/dock_item.h"

// A Dock item as the reader would return it, for tests that start from items.
inline kestrelle::DockItem dockItem(const QString& key, QRectF frame, const char* subrole = "") {
  kestrelle::DockItem i;
  i.key = key;
  i.subrole = QString::fromLatin1(subrole);
  i.frame = frame;
  return i;
}
