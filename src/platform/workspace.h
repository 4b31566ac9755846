// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QString>
#include <QUrl>

// Opening links, as a workspace would: the one link the program opens is the system settings'
// accessibility privacy pane, which on this desktop is the simulated Dock's privacy window.
namespace kestrelle::Workspace {

// The deep link to the accessibility privacy settings.
QUrl accessibilitySettingsUrl();

// Opens the link; false when nothing could be opened for it.
bool openUrl(const QUrl& url);

// The simulated Dock's program: beside our own executable when it is there, else from PATH.
QString dockProgram();

}  // namespace kestrelle::Workspace
