// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

// The Dock proper (kestrelle-dock --dock-process): reads its preferences once, shows its window,
// serves accessibility, and quits cleanly on SIGTERM so that its supervisor can start it again.
namespace kestrelle::simdock {

int runDockProcess(int argc, char** argv);

}  // namespace kestrelle::simdock
