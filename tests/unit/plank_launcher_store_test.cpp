// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Restarting Plank ends exactly the process found before the rewrite: stand-in processes for
// Plank (programs copied under the name `plank`) that quit in the meantime, were replaced by
// another program under the same pid, are not Plank, ignore the request to quit, are stopped, are
// slow to quit, or quit and are started again exactly as they were started.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <memory>

#include "platform/plank/plank_launcher_store.h"

using namespace kestrelle;
using Restart = LauncherSort::Store::Restart;

namespace {

// No bus: nobody owns Plank's name on it.
Plank::LauncherStore store(int quitTimeoutMs = 3000) {
  return Plank::LauncherStore(QDBusConnection(QString()), QStringLiteral("dock1"), quitTimeoutMs);
}

// Its command line as the system shows it (QProcess runs a program by its full path).
QStringList commandLine(qint64 pid) {
  QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
  QStringList parts;
  if (file.open(QIODevice::ReadOnly)) {
    for (const QByteArray& part : file.readAll().split('\0'))
      if (!part.isEmpty()) parts.append(QString::fromLocal8Bit(part));
  }
  return parts;
}

bool running(qint64 pid);

QString executableOf(qint64 pid) {
  return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
}

LauncherSort::Process processOf(qint64 pid, QStringList arguments = {}) {
  if (arguments.isEmpty()) arguments = commandLine(pid);
  QStringList environment;
  QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
  if (file.open(QIODevice::ReadOnly)) {
    for (const QByteArray& part : file.readAll().split('\0'))
      if (!part.isEmpty()) environment.append(QString::fromLocal8Bit(part));
  }
  return {.pid = pid,
          .arguments = arguments,
          .environment = environment,
          .workingDirectory = "/",
          .executable = executableOf(pid)};
}
LauncherSort::Process processOf(const QProcess& p, QStringList arguments = {}) {
  return processOf(p.processId(), arguments);
}

// Started, and running its program rather than the copy of this test that starts it.
bool started(QProcess& p) {
  if (!p.waitForStarted(5000)) return false;
  const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
  QElapsedTimer t;
  t.start();
  while (executableOf(p.processId()) == self && t.elapsed() < 5000) QThread::msleep(5);
  return executableOf(p.processId()) != self;
}

// Programs under Plank's name: `<dir>/sleep/plank` and `<dir>/sh/plank`.
class StandIns {
 public:
  StandIns() {
    for (const char* program : {"sleep", "sh"}) {
      QDir(dir_.path()).mkpath(program);
      QFile::copy(QStringLiteral("/bin/") + program, path(program));
    }
  }
  QString folder(const char* program) const { return dir_.path() + '/' + program; }
  QString path(const char* program) const { return folder(program) + "/plank"; }

 private:
  QTemporaryDir dir_;
};

// The processes whose command line is `line`, but `except`.
QList<qint64> processesRunning(const QStringList& line, qint64 except = 0) {
  QList<qint64> found;
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
    const qint64 pid = entry.toLongLong();
    if (pid <= 1 || pid == except) continue;
    if (commandLine(pid) == line && running(pid)) found.append(pid);
  }
  return found;
}

bool running(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  return line.at(line.lastIndexOf(')') + 2) != 'Z';
}

}  // namespace

TEST(PlankLauncherStoreTest, APlankThatQuitOrWasReplacedIsNeitherSignalledNorStarted) {
  QProcess quit;
  quit.start("sleep", {"0"});
  ASSERT_TRUE(quit.waitForFinished(5000));
  EXPECT_EQ(store().restart(processOf(quit, {"sleep", "0"})), Restart::Gone);

  // The pid runs another command line now: not ours to end.
  QProcess other;
  other.start("sleep", {"30"});
  ASSERT_TRUE(started(other));
  EXPECT_EQ(store().restart(processOf(other, {"plank"})), Restart::Gone);
  QThread::msleep(50);
  EXPECT_TRUE(running(other.processId()));
  other.kill();
  other.waitForFinished(2000);
}

TEST(PlankLauncherStoreTest, OnlyAProcessRunningPlanksProgramIsEnded) {
  QProcess other;
  other.start("sleep", {"30"});
  ASSERT_TRUE(started(other));
  EXPECT_EQ(store(300).restart(processOf(other)), Restart::WouldNotQuit);
  QThread::msleep(50);
  EXPECT_TRUE(running(other.processId())) << "a program that is not Plank was signalled";
  other.kill();
  other.waitForFinished(2000);
}

TEST(PlankLauncherStoreTest, APlankThatIgnoresTheRequestToQuitIsLeftRunning) {
  StandIns plank;
  QProcess stubborn;
  stubborn.start(plank.path("sh"), {"-c", "trap '' TERM; while :; do sleep 0.1; done"});
  ASSERT_TRUE(started(stubborn));
  QThread::msleep(200);  // the trap is set
  EXPECT_EQ(store(300).restart(processOf(stubborn)), Restart::Pending);
  EXPECT_TRUE(running(stubborn.processId()));
  stubborn.kill();
  stubborn.waitForFinished(2000);
}

TEST(PlankLauncherStoreTest, AStoppedPlankIsLeftAloneAndReportedAsStillRunning) {
  StandIns standIns;
  QProcess plank;
  plank.start(standIns.path("sleep"), {"30"});
  ASSERT_TRUE(started(plank));
  ::kill(pid_t(plank.processId()), SIGSTOP);
  QThread::msleep(50);
  EXPECT_EQ(store(300).restart(processOf(plank)), Restart::WouldNotQuit);
  // Had it been asked to quit, it would end as soon as it runs again, long after the sort gave up.
  ::kill(pid_t(plank.processId()), SIGCONT);
  QThread::msleep(200);
  EXPECT_TRUE(running(plank.processId()));
  plank.kill();
  plank.waitForFinished(2000);
}

TEST(PlankLauncherStoreTest, APlankBusyPastTheWaitIsStartedAgainOnceItQuits) {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  std::unique_ptr<QCoreApplication> app;
  if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
  StandIns standIns;
  // Stopped by the request to quit itself (as a Plank swapping or stopped mid-sort), and quitting
  // once it runs again. The marker argument finds the one started again.
  const QString script = "trap 'kill -STOP $$; exit 0' TERM; while :; do sleep 0.1; done # 7.4312";
  QProcess plank;
  plank.start(standIns.path("sh"), {"-c", script});
  ASSERT_TRUE(started(plank));
  QThread::msleep(200);  // the trap is set
  const LauncherSort::Process process = processOf(plank);
  Plank::LauncherStore slow = store(300);
  EXPECT_EQ(slow.restart(process), Restart::Pending);
  EXPECT_TRUE(processesRunning(process.arguments, plank.processId()).isEmpty());

  ::kill(pid_t(plank.processId()), SIGCONT);
  QList<qint64> again;
  QElapsedTimer t;
  t.start();
  while (again.isEmpty() && t.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    again = processesRunning(process.arguments, plank.processId());
  }
  ASSERT_EQ(again.size(), 1) << "the Plank asked to quit was not started again once it quit";
  EXPECT_EQ(executableOf(again.first()), standIns.path("sh"));
  ::kill(pid_t(again.first()), SIGKILL);  // started by this test, through the store
  plank.waitForFinished(2000);
}

TEST(PlankLauncherStoreTest, APlankThatQuitsIsStartedAgainExactlyAsItWasStarted) {
  StandIns standIns;
  // `plank` as the user typed it, found along their PATH; an argument no other process on the
  // machine has, to find the one started again.
  const QStringList line{"plank", "4.3217"};
  QProcess plank;
  plank.start("env", QStringList{"PATH=" + standIns.folder("sleep")} + line);
  ASSERT_TRUE(started(plank));
  QElapsedTimer t;
  t.start();
  while (commandLine(plank.processId()) != line && t.elapsed() < 5000) QThread::msleep(10);
  ASSERT_EQ(commandLine(plank.processId()), line);
  EXPECT_EQ(store().restart(processOf(plank)), Restart::Restarted);
  plank.waitForFinished(2000);
  EXPECT_EQ(plank.exitStatus(), QProcess::CrashExit) << "ended by its signal";

  const QList<qint64> again = processesRunning(line, plank.processId());
  ASSERT_EQ(again.size(), 1) << "not started again with its command line as it was given";
  EXPECT_EQ(executableOf(again.first()), standIns.path("sleep"));
  ::kill(pid_t(again.first()), SIGTERM);  // started by this test, through the store
}
