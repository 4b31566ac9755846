// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The environment file that puts plasmashell on the accessibility bus, and how plasmashell's
// process tells whether the variable took.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "fifo.h"
#include "platform/plasma/plasma_access.h"

using namespace kestrelle::Plasma;

namespace {

// The marker keeps a file that can't be opened apart from an empty one, which would also read as
// no bytes.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

}  // namespace

TEST(PlasmaEnvFile, ExportsTheVariableOnceAndKeepsEveryOtherLine) {
  struct Case {
    const char* name;
    QByteArray before;
    QByteArray after;
  };
  const QByteArray line = "export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1";
  // A line that sets the variable is replaced where it stands, with or without `export`, and a
  // further one is dropped: in "twice" the first line stays, the one setting 0 goes and `export
  // C=d` moves up. The variable is appended only when no line sets it, after adding a missing
  // final newline.
  const QList<Case> cases = {
      {"new", "",
       "# Written by Kestrelle: puts plasmashell's panels on the accessibility bus.\n" + line +
           "\n"},
      {"already there", "export A=b\n" + line + "\n", "export A=b\n" + line + "\n"},
      {"no final newline", "export A=b", "export A=b\n" + line + "\n"},
      {"set to 0, in place", "export A=b\nQT_LINUX_ACCESSIBILITY_ALWAYS_ON=0\n# mine\n",
       "export A=b\n" + line + "\n# mine\n"},
      {"twice", line + "\nexport QT_LINUX_ACCESSIBILITY_ALWAYS_ON=0\nexport C=d\n",
       line + "\nexport C=d\n"},
      {"a name that only starts the same", "export QT_LINUX_ACCESSIBILITY_ALWAYS_ON_X=1\n",
       "export QT_LINUX_ACCESSIBILITY_ALWAYS_ON_X=1\n" + line + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EnvFile::withVariable(c.before), c.after);
    // Feeding the result back must give the same bytes, or the file would change at each call.
    EXPECT_EQ(EnvFile::withVariable(c.after), c.after);  // idempotent
  }
}

TEST(PlasmaEnvFile, EnsureWritesOnceAndReportsWhatStandsInTheWay) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/config/plasma-workspace/env/kestrelle-accessibility.sh";
  // None of the folders below the temporary one exist yet, so this also requires ensure() to
  // create the whole path.
  EnvFile::Written first = EnvFile::ensure(path);
  EXPECT_TRUE(first.ok && first.changed) << first.problem.toStdString();
  const QByteArray written = readAll(path);
  EXPECT_TRUE(written.endsWith("export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1\n"));
  const EnvFile::Written again = EnvFile::ensure(path);
  EXPECT_TRUE(again.ok);
  // `changed` is false with `ok` true when the file already has the line, so a caller can tell a
  // first write from a repeat.
  EXPECT_FALSE(again.changed);
  EXPECT_EQ(readAll(path), written);

  // A folder in the way of the env folder, and a FIFO in the file's place: reported, never
  // waited on.
  const QString blocked = dir.path() + "/blocked";
  // `blocked` is made a regular file, so no `env` folder can be created below it; the problem has
  // to name that path.
  QFile f(blocked);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  const EnvFile::Written noFolder = EnvFile::ensure(blocked + "/env/kestrelle-accessibility.sh");
  EXPECT_FALSE(noFolder.ok);
  EXPECT_TRUE(noFolder.problem.contains(blocked)) << noFolder.problem.toStdString();
  const QString fifo = dir.path() + "/fifo.sh";
  // Opening a FIFO the ordinary way waits until its other end is opened. Nothing opens it here, so
  // an ensure() that did so would hang this test instead of failing it.
  ASSERT_TRUE(makeFifo(fifo));
  const EnvFile::Written onFifo = EnvFile::ensure(fifo);
  EXPECT_FALSE(onFifo.ok);
  EXPECT_TRUE(onFifo.problem.contains(fifo));
}

TEST(PlasmaAccessProcess, TheVariableAndTheUnitAreReadFromProc) {
  // Builds the layout of /proc/<pid>/environ, where a NUL ends each entry. The NUL is appended as
  // a char; as the string "\0" it would count as empty and add nothing.
  const auto envOf = [](const QList<QByteArray>& entries) {
    QByteArray out;
    for (const QByteArray& e : entries) out += e + '\0';
    return out;
  };
  EXPECT_TRUE(environHasAccessibility(
      envOf({"HOME=/h", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1", "PATH=/bin"})));
  EXPECT_FALSE(environHasAccessibility(envOf({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=0"})));
  // The name must begin an entry; finding the text somewhere inside one is not enough.
  EXPECT_FALSE(environHasAccessibility("XQT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"));
  // The unit is the last part of the cgroup path. The second path belongs to a login session's
  // scope and names no such unit.
  EXPECT_TRUE(
      runsAsUnit("0::/user.slice/user-1000.slice/user@1000.service/session.slice/"
                 "plasma-plasmashell.service\n"));
  EXPECT_FALSE(runsAsUnit("0::/user.slice/user-1000.slice/session-2.scope\n"));
}
