#include <gtest/gtest.h>

#include <QFile>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include "platform/dock_process.h"
#include "settings/paths.h"
#include "temp_env.h"

using namespace kestrelle;

namespace {

// A child that waits for a signal; reaped by the caller.
pid_t sleepingChild() {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::pause();
    ::_exit(0);
  }
  return pid;
}

// The signal that ended the child, 0 when it is still running after `waitMs`.
int endingSignal(pid_t pid, int waitMs) {
  for (int i = 0; i <= waitMs / 5; ++i) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
    ::usleep(5000);
  }
  return 0;
}

}  // namespace

TEST(DockProcess, RestartSendsTermToTheRecordedLiveDock) {
  TempEnv env;
  const pid_t dock = sleepingChild();
  ASSERT_GT(dock, 0);
  env.writeRawFile(Paths::dockPidPath(), QByteArray::number(dock) + "\n");
  EXPECT_EQ(DockProcess::runningPid(), dock);
  DockProcess::restart();
  EXPECT_EQ(endingSignal(dock, 1000), SIGTERM);
  EXPECT_FALSE(DockProcess::runningPid());
}

TEST(DockProcess, BogusPidFileSignalsNobody) {
  TempEnv env;
  const pid_t bystander = sleepingChild();
  ASSERT_GT(bystander, 0);
  // A dead process, our own process, and numbers that would address process groups, init or
  // every process; none of them may be signalled.
  const pid_t dead = sleepingChild();
  ::kill(dead, SIGKILL);
  ::waitpid(dead, nullptr, 0);
  const QByteArray contents[] = {
      "",
      "   ",
      "abc",
      "0",
      "1",
      "-1",
      "-" + QByteArray::number(::getpgrp()),
      "12abc",
      QByteArray::number(bystander) + "x",
      "99999999999999999999",
      QByteArray::number(dead),
      QByteArray::number(::getpid()),
  };
  for (const QByteArray& content : contents) {
    env.writeRawFile(Paths::dockPidPath(), content);
    EXPECT_FALSE(DockProcess::runningPid()) << content.constData();
    DockProcess::restart();
  }
  EXPECT_EQ(endingSignal(bystander, 50), 0);
  ::kill(bystander, SIGKILL);
  ::waitpid(bystander, nullptr, 0);

  QFile::remove(Paths::dockPidPath());
  EXPECT_FALSE(DockProcess::runningPid());
  DockProcess::restart();
}
