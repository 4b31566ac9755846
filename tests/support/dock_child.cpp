// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "dock_child.h"

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include "platform/dock_process.h"

// Forks children that pause until signalled and polls for how one ended; the recording child
// reports over a pipe, so its pid is returned only after it has recorded itself.
pid_t recordedDockChild() {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    const char byte = kestrelle::DockProcess::recordThisProcess() ? 1 : 0;
    if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char byte = 0;
  // The parent's write end is closed by now, so a child that dies early gives end of file here
  // instead of a hang.
  const bool recorded = pid > 0 && ::read(ready[0], &byte, 1) == 1 && byte == 1;
  ::close(ready[0]);
  if (pid > 0 && !recorded) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

pid_t bystanderChild() {
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (;;) ::pause();
  }
  return pid;
}

int endingSignal(pid_t pid, int waitMs) {
  // A waitMs of 20 gives five polls, the first at once.
  for (int i = 0; i <= waitMs / 5; ++i) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
    ::usleep(5000);
  }
  return 0;
}
