// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include "dock_child.h"
#include "fifo.h"
#include "platform/dock_process.h"
#include "settings/paths.h"
#include "temp_env.h"

using namespace kestrelle;

TEST(DockProcess, RestartSendsTermToTheRecordedLiveDock) {
  TempEnv env;
  const pid_t dock = recordedDockChild();
  ASSERT_GT(dock, 0);
  EXPECT_EQ(DockProcess::runningPid(), dock);
  DockProcess::restart();
  EXPECT_EQ(endingSignal(dock, 1000), SIGTERM);
  EXPECT_FALSE(DockProcess::runningPid());
}

TEST(DockProcess, PidFileLeftByACrashedDockSignalsNobody) {
  TempEnv env;
  const pid_t crashed = recordedDockChild();
  ASSERT_GT(crashed, 0);
  ::kill(crashed, SIGKILL);
  ::waitpid(crashed, nullptr, 0);
  EXPECT_FALSE(DockProcess::runningPid());

  // By the time of the next restart the pid may belong to any other process of the user.
  const pid_t bystander = bystanderChild();
  ASSERT_GT(bystander, 0);
  env.writeRawFile(Paths::dockPidPath(), QByteArray::number(bystander) + "\n");
  EXPECT_FALSE(DockProcess::runningPid());
  DockProcess::restart();
  EXPECT_EQ(endingSignal(bystander, 100), 0);

  // Nor does a live Dock lend its lock to a pid file that names someone else.
  const pid_t dock = recordedDockChild();
  ASSERT_GT(dock, 0);
  QFile file(Paths::dockPidPath());
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  file.resize(0);
  file.write(QByteArray::number(bystander) + "\n");
  file.close();
  EXPECT_FALSE(DockProcess::runningPid());
  DockProcess::restart();
  EXPECT_EQ(endingSignal(bystander, 100), 0);
  EXPECT_EQ(endingSignal(dock, 0), 0);

  for (pid_t pid : {bystander, dock}) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
}

TEST(DockProcess, BogusPidFileSignalsNobody) {
  TempEnv env;
  const pid_t bystander = bystanderChild();
  ASSERT_GT(bystander, 0);
  // A dead process, our own process, and numbers that would address process groups, init or
  // every process; none of them may be signalled.
  const pid_t dead = bystanderChild();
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

TEST(DockProcess, APidFileThatIsNotARegularFileNamesNoDockAndNeverBlocks) {
  TempEnv env;
  // A FIFO would hold the reader in open() until someone writes to it: every tick of the
  // program's main thread would stop there.
  ASSERT_TRUE(makeFifo(Paths::dockPidPath()));
  std::optional<pid_t> pid = 1;
  EXPECT_TRUE(
      returnsWithoutBlocking(Paths::dockPidPath(), [&] { pid = DockProcess::runningPid(); }));
  EXPECT_FALSE(pid);
  EXPECT_TRUE(returnsWithoutBlocking(Paths::dockPidPath(), [] { DockProcess::restart(); }));

  QFile::remove(Paths::dockPidPath());
  ASSERT_TRUE(QDir().mkdir(Paths::dockPidPath()));
  EXPECT_FALSE(DockProcess::runningPid());
}
