// Restarting Plank ends exactly the process found before the rewrite: stand-in processes for
// Plank that quit in the meantime, were replaced by another program under the same pid, ignore
// the request to quit, are stopped, or quit and are started again with their command line.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>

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

LauncherSort::Process processOf(const QProcess& p, QStringList arguments = {}) {
  if (arguments.isEmpty()) arguments = commandLine(p.processId());
  return {.pid = p.processId(),
          .arguments = arguments,
          .environment = {"PATH=/usr/bin:/bin"},
          .workingDirectory = "/"};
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
  ASSERT_TRUE(other.waitForStarted(5000));
  EXPECT_EQ(store().restart(processOf(other, {"plank"})), Restart::Gone);
  QThread::msleep(50);
  EXPECT_TRUE(running(other.processId()));
  other.kill();
  other.waitForFinished(2000);
}

TEST(PlankLauncherStoreTest, APlankThatIgnoresTheRequestToQuitIsReportedAsStillRunning) {
  const QStringList line{"sh", "-c", "trap '' TERM; while :; do sleep 0.1; done"};
  QProcess stubborn;
  stubborn.start(line.first(), line.mid(1));
  ASSERT_TRUE(stubborn.waitForStarted(5000));
  QThread::msleep(200);  // the trap is set
  EXPECT_EQ(store(300).restart(processOf(stubborn)), Restart::WouldNotQuit);
  EXPECT_TRUE(running(stubborn.processId()));
  stubborn.kill();
  stubborn.waitForFinished(2000);
}

TEST(PlankLauncherStoreTest, AStoppedPlankIsLeftAloneAndReportedAsStillRunning) {
  QProcess plank;
  plank.start("sleep", {"30"});
  ASSERT_TRUE(plank.waitForStarted(5000));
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

TEST(PlankLauncherStoreTest, APlankThatQuitsIsStartedAgainWithItsCommandLine) {
  // An argument no other process on the machine has, to find the one started again.
  const QStringList line{"sleep", "4.3217"};
  QProcess plank;
  plank.start(line.first(), line.mid(1));
  ASSERT_TRUE(plank.waitForStarted(5000));
  EXPECT_EQ(store().restart(processOf(plank)), Restart::Restarted);
  plank.waitForFinished(2000);
  EXPECT_EQ(plank.exitStatus(), QProcess::CrashExit) << "ended by its signal";

  QList<qint64> again;
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
    const qint64 pid = entry.toLongLong();
    if (pid <= 1 || pid == plank.processId()) continue;
    const QStringList parts = commandLine(pid);
    if (parts.size() == 2 && parts[0].endsWith("sleep") && parts[1] == "4.3217") again.append(pid);
  }
  ASSERT_EQ(again.size(), 1) << "not started again with its command line";
  ::kill(pid_t(again.first()), SIGTERM);  // started by this test, through the store
}
