// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QPointF>
#include <QString>
#include <Qt>
#include <chrono>
#include <functional>

class QUrl;

namespace kestrelle {

// What the controller and its shell need of the operating system beyond the Dock (which its host
// tells), so tests can hand them stand-ins. Unset functions fall back to the real thing.
struct ControllerServices {
  std::function<double()> mainHeight;  // height of the primary screen; the real screen if unset
  std::function<double()> mainWidth;   // and its width
  // Where the primary screen's top-left corner lies on the desktop; the real screen's if unset.
  std::function<QPointF()> primaryOrigin;
  // The modifier keys held now; read from the window system if unset.
  std::function<Qt::KeyboardModifiers()> modifiers;
  // Opens a link as the workspace would; the Linux stand-in if unset.
  std::function<bool(const QUrl&)> openUrl;
  // Shows the system's accessibility prompt; our own small dialog if unset.
  std::function<void()> promptForTrust;
  // A steady clock, for how long edit mode held on without Option has gone unused; the real one
  // if unset.
  std::function<std::chrono::milliseconds()> now;
  // Shows the alert of a failed switch or sort; a modal message box if unset.
  std::function<void(const QString& message, const QString& detail)> showAlert;
};

}  // namespace kestrelle
