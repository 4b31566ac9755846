// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <sys/types.h>

// Child processes that stand in for a Dock in tests. Each waits until it is signalled; the
// caller signals and reaps it.

// A child that has recorded itself as the running Dock (pid file written and locked) by the time
// this returns. -1 when it could not be started or could not record itself.
pid_t recordedDockChild();

// A child that is not a Dock at all: any process of the user whose pid a stale pid file may name.
pid_t bystanderChild();

// The signal that ended the child, -1 when it exited, 0 when it still runs after `waitMs`.
int endingSignal(pid_t pid, int waitMs);
