// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/windowing/display_check.h"

#include <xcb/xcb.h>
#include <QCoreApplication>

namespace kestrelle::windowing {

// Settles the answer from the environment where it can; otherwise it makes a trial connection to
// the server and closes it before returning.
std::optional<QString> displayProblem() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  // A prefix test: "xcb" with options after it still goes on to the check, while "offscreen"
  // returns here.
  if (!platform.isEmpty() && !platform.startsWith("xcb")) return std::nullopt;
  const QByteArray display = qgetenv("DISPLAY");
  if (display.isEmpty())
    return QCoreApplication::translate(
        "Display",
        "no X display to draw on: DISPLAY is not set. Start it from your "
        "desktop's menu or from a terminal inside your desktop session.");
  xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
  // xcb_connect never returns null, even on failure, so the error is asked of the connection, and
  // before xcb_disconnect frees it.
  const bool failed = xcb_connection_has_error(connection) != 0;
  xcb_disconnect(connection);
  if (!failed) return std::nullopt;
  return QCoreApplication::translate(
             "Display",
             "the X display %1 cannot be opened (no server there, or it does not let "
             "this user in). Start it from your desktop's menu or from a terminal "
             "inside your desktop session.")
      .arg(QString::fromLocal8Bit(display));
}

}  // namespace kestrelle::windowing
