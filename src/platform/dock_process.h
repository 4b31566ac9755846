#pragma once

#include <optional>

#include <sys/types.h>

// The running simulated Dock as a process. Its pid file is the only way it is found: the Dock is
// never looked up or signalled by name.
namespace kestrelle::DockProcess {

// The pid recorded in the Dock's pid file when that process is alive. Absent when there is no
// pid file, its content is not a plain number above 1, the process is gone, or the pid is this
// very process.
std::optional<pid_t> runningPid();

// Asks the running Dock to quit (SIGTERM) and returns at once; its supervisor starts it again and
// the new Dock reads its preferences afresh. Does nothing when no Dock runs.
void restart();

}  // namespace kestrelle::DockProcess
