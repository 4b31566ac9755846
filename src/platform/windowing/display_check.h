// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QString>
#include <optional>

// Whether the X display the programs are about to open answers. Qt aborts the process when its
// platform cannot connect, with a message about reinstalling; a desktop program started where
// there is no desktop (a console, ssh without X forwarding, a service) deserves a plain
// sentence and an exit status that scripts can test.
namespace kestrelle::windowing {

// Nothing when Qt's X11 platform will connect, or when another platform was asked for
// (QT_QPA_PLATFORM, as the tests' offscreen one); otherwise why not, for a person to read.
std::optional<QString> displayProblem();

}  // namespace kestrelle::windowing
