// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

// How an app looks wherever this desktop draws it: the simulated Dock, the settings panel's
// preview and the welcome window all draw the same picture for the same app.
namespace kestrelle::AppIcon {

// The bundle's own Contents/Resources/icon.png in the simulated root, or null when it has none.
QPixmap bundleIcon(const QString& macPath);

// The name the picture shows an initial of: the bundle's file name without ".app".
QString titleOf(const QString& macPath);

// A stable colour per app name, the same in every process and after every restart.
QColor tileColour(const QString& title);

// The generated picture: a rounded tile in the app's colour with its initial.
void paintTile(QPainter& painter, const QRectF& rect, const QString& title, bool finder = false);

// The bundle's icon when there is one, else the generated tile, in `rect`.
void paint(QPainter& painter, const QRectF& rect, const QString& macPath);

}  // namespace kestrelle::AppIcon
