// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <optional>

#include <sys/types.h>

// The running simulated Dock as a process. Its pid file is the only way it is found: the Dock is
// never looked up or signalled by name.
//
// A pid alone proves nothing once its process is gone: a Dock that crashed leaves its pid file
// behind, and the number may by now belong to any other process of the user. So the Dock holds a
// POSIX write lock on its pid file for as long as it runs, and the pid counts only while the
// kernel reports that very process as the lock's holder. The lock goes with the process, however
// it ends.
namespace kestrelle::DockProcess {

// The pid recorded in the Dock's pid file while that process holds the file's lock. Absent when
// there is no pid file, its content is not a plain number above 1, nobody or another process
// holds the lock, or the pid is this very process.
std::optional<pid_t> runningPid();

// Asks the running Dock to quit (SIGTERM) and returns at once; its supervisor starts it again and
// the new Dock reads its preferences afresh. Does nothing when no Dock runs.
void restart();

// Records this process as the running Dock: writes its pid file, already locked, in one rename,
// and keeps the lock until forgetThisProcess() or the end of the process. False when the file
// cannot be written or locked.
bool recordThisProcess();

// Removes the pid file when it still names this process, and drops the lock.
void forgetThisProcess();

}  // namespace kestrelle::DockProcess
