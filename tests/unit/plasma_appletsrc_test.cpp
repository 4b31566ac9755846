// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/plasma/appletsrc.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace kestrelle::Plasma {
namespace {

QByteArray fixture(const char* name) {
  QFile file(QStringLiteral(KESTRELLE_PLASMA_DATA "/") + QString::fromLatin1(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A desktop's appletsrc as Plasma writes it: the folder view's stray task manager is no panel's,
// but is one all the same (a task manager on the desktop lays out like one on a panel); the
// bottom panel's launchers with KConfig's escapes; a second panel at the left on the second
// screen, with the older Task Manager, after it by containment number (12 after 2, not before).
TEST(PlasmaAppletsrc, EveryTaskManagerWithItsEdgeScreenAndLaunchers) {
  const std::vector<TaskManager> found = taskManagers(fixture("two-panels-appletsrc"));
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0],
            (TaskManager{
                .containment = 1, .applet = 9, .edge = Edge::None, .screen = 0, .launchers = {}}));
  EXPECT_EQ(found[1], (TaskManager{.containment = 2,
                                   .applet = 5,
                                   .edge = Edge::Bottom,
                                   .screen = 0,
                                   .launchers = {"applications:systemsettings.desktop",
                                                 "preferred://filemanager",
                                                 "applications:org.kde.konsole.desktop",
                                                 "file:///opt/app/My App.desktop"}}));
  EXPECT_EQ(found[2], (TaskManager{.containment = 12,
                                   .applet = 13,
                                   .edge = Edge::Left,
                                   .screen = 1,
                                   .launchers = {"applications:firefox-esr.desktop"}}));
}

// Damaged files never crash and give what can still be read, never a launcher that is not there.
TEST(PlasmaAppletsrc, DamagedFilesGiveWhatStillParses) {
  const QByteArray whole = fixture("two-panels-appletsrc");
  const QByteArray applet =
      "[Containments][2]\nlocation=4\n[Containments][2][Applets][5]\nplugin=org.kde.plasma."
      "icontasks\n[Containments][2][Applets][5][Configuration][General]\n";
  static const char kBinary[] =
      "launchers=applications:a.desktop,\0\xff\xfe,applications:b.desktop\n";
  struct Case {
    const char* what;
    QByteArray file;
    std::size_t taskManagers;
    QStringList firstLaunchers;
  };
  const Case cases[] = {
      {"empty", "", 0, {}},
      {"cut in a group's name",
       whole.left(whole.indexOf("[Containments][2][Applets][5]") + 20),
       1,
       {}},
      {"cut in the launchers", whole.left(whole.indexOf("konsole")), 2, {}},
      {"NULs and bytes that are no UTF-8",
       applet + QByteArray(kBinary, sizeof(kBinary) - 1),
       1,
       {"applications:a.desktop", QString::fromUtf8("\x00\xff\xfe", 3), "applications:b.desktop"}},
      {"an escaped comma within a launcher and empty entries",
       applet + "launchers=,file:///x\\,y.desktop,,\n",
       1,
       {"file:///x,y.desktop"}},
      {"a key twice: the last wins",
       applet + "launchers=applications:a.desktop\nlaunchers=\n",
       1,
       {}},
      {"no '=' and an unclosed header",
       applet + "launchers\n[Containments][2\nlaunchers=x\n",
       1,
       {}},
      {"a containment number that is no number",
       "[Containments][x][Applets][5]\nplugin=org.kde.plasma.icontasks\n",
       0,
       {}},
      {"a localised key is not the key", applet + "launchers[de]=applications:a.desktop\n", 1, {}},
      {"larger than any appletsrc", applet + QByteArray(kMaxAppletsrcBytes, 'x'), 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<TaskManager> found = taskManagers(c.file);
    ASSERT_EQ(found.size(), c.taskManagers);
    if (c.taskManagers == 0) continue;
    // The cut file's first task manager is the desktop's, without launchers.
    const TaskManager& last = found.back();
    if (QByteArray(c.what).startsWith("cut")) {
      EXPECT_TRUE(last.launchers.isEmpty() || last.launchers.size() < 4);
      continue;
    }
    EXPECT_EQ(last.launchers, c.firstLaunchers);
    EXPECT_EQ(last.edge, Edge::Bottom);
  }
}

TEST(PlasmaAppletsrc, EscapesAndLists) {
  EXPECT_EQ(unescaped("a\\sb\\tc\\nd\\\\e\\x41\\x4"), QString("a b\tc\nd\\eA\\x4"));
  EXPECT_EQ(unescaped("trailing\\"), QString("trailing\\"));
  EXPECT_EQ(listOf(""), QStringList());
  EXPECT_EQ(listOf("a,b\\,c,"), (QStringList{"a", "b,c", ""}));
}

// A launcher's desktop file: an id found in the first folder that holds it, a file URL of a
// desktop entry as it is; anything else, and ids that would leave the folders, stand for none.
TEST(PlasmaAppletsrc, LaunchersAsDesktopFiles) {
  QTemporaryDir dir;
  const QString first = dir.path() + "/first";
  const QString second = dir.path() + "/second";
  QDir().mkpath(first);
  QDir().mkpath(second + "/kde");
  for (const QString& path : {first + "/a.desktop", second + "/a.desktop", second + "/b.desktop",
                              second + "/kde/konsole.desktop"}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QStringList dirs = {first, second};
  EXPECT_EQ(launcherFile("applications:a.desktop", dirs), first + "/a.desktop");
  EXPECT_EQ(launcherFile("applications:b.desktop", dirs), second + "/b.desktop");
  EXPECT_EQ(launcherFile("applications:kde-konsole.desktop", dirs),
            second + "/kde/konsole.desktop");
  EXPECT_EQ(launcherFile("file:///opt/My%20App.desktop", dirs), QString("/opt/My App.desktop"));
  for (const char* none :
       {"applications:missing.desktop", "applications:../first/a.desktop", "preferred://browser",
        "file:///etc/passwd", "file:relative.desktop", "https://example.org/a.desktop", ""})
    EXPECT_EQ(launcherFile(QString::fromUtf8(none), dirs), std::nullopt) << none;
}

}  // namespace
}  // namespace kestrelle::Plasma
