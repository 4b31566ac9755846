// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// One data folder, <data home>/Kestrelle: the backups and the simulated root live there, and the
// simulated root that earlier versions kept in <data home>/kestrelle is moved in without a byte
// lost.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <optional>

#include "dock/dock_prefs.h"
#include "dock/launcher_sort.h"
#include "platform/favorites_arranger.h"
#include "settings/paths.h"
#include "temp_env.h"

using namespace kestrelle;

namespace {

// Checks that the app's paths resolve under one folder, and that an old simulated root is moved
// there once. The second test runs a table of cases, each in a fresh temporary environment: it
// lays out files, calls the adoption twice, then compares what is on disk. Comparisons go through
// an optional byte array, so a file that cannot be opened stays distinct from an empty one. The
// environment variable for the simulated root must be cleared before the default location is asked
// for.
std::optional<QByteArray> bytesAt(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return f.readAll();
}

}  // namespace

TEST(DataFolder, EveryFileOfOursIsInTheOneFolder) {
  TempEnv env;
  qunsetenv("KESTRELLE_SIM_ROOT");
  const QString folder = Paths::dataHome() + "/Kestrelle/";
  for (const QString& path : {Paths::simRoot(), DockPrefs::backupPath(), LauncherSort::backupPath(),
                              FavoritesArranger::backupPath()})
    EXPECT_TRUE(path.startsWith(folder)) << path.toStdString();
}

TEST(DataFolder, TheOldSimulatedRootMovesInOnceAndNothingIsLost) {
  const QByteArray info =
      "<plist><dict><key>CFBundleName</key><string>Mail</string></dict></plist>";
  const QByteArray backup =
      "<plist><array><string>the Dock before spacers</string></array></plist>";
  struct Case {
    const char* what;
    bool newRootThere;  // the new place holds a root already
    bool otherFileInOldFolder;
    bool simRootVariable;  // KESTRELLE_SIM_ROOT names a root of its own
    bool moves;
  };
  const Case cases[] = {
      {"moves, and the emptied old folder goes", false, false, false, true},
      {"moves, and the old folder stays for its other file", false, true, false, true},
      {"a root in the new place wins; the old stays whole", true, false, false, false},
      {"KESTRELLE_SIM_ROOT: nothing moves", false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempEnv env;
    // Read before it is cleared, so the row that tests the variable can put this same value back
    // just before the adoption runs.
    const QString variableRoot = qEnvironmentVariable("KESTRELLE_SIM_ROOT");
    qunsetenv("KESTRELLE_SIM_ROOT");
    const QString oldFolder = Paths::dataHome() + "/kestrelle";
    const QString oldInfo = oldFolder + "/sim-root/Applications/Mail.app/Contents/Info.plist";
    // Worked out while the variable is unset, so it names the default place even in the row that
    // sets the variable again later.
    const QString newInfo = Paths::simRoot() + "/Applications/Mail.app/Contents/Info.plist";
    env.writeRawFile(oldInfo, info);
    if (c.otherFileInOldFolder) env.writeRawFile(oldFolder + "/notes.txt", "mine");
    if (c.newRootThere) env.writeRawFile(newInfo, "the new root's");
    // The new folder therefore exists before the adoption in every row: the move has to cope with
    // that and leave the backup beside it untouched.
    env.writeRawFile(DockPrefs::backupPath(), backup);
    if (c.simRootVariable) qputenv("KESTRELLE_SIM_ROOT", QFile::encodeName(variableRoot));

    Paths::adoptOldSimRoot();
    Paths::adoptOldSimRoot();  // a second launch changes nothing
    qunsetenv("KESTRELLE_SIM_ROOT");

    EXPECT_EQ(bytesAt(DockPrefs::backupPath()), backup);
    if (c.moves) {
      EXPECT_EQ(bytesAt(newInfo), info);
      EXPECT_FALSE(QFile::exists(oldInfo));
      // The old folder may go only once it is empty. With notes.txt in it the folder must still
      // exist; without it the folder must be gone.
      EXPECT_EQ(QDir(oldFolder).exists(), c.otherFileInOldFolder);
    } else {
      EXPECT_EQ(bytesAt(oldInfo), info);
      // When nothing moves, the new place must hold what it held before: its own root's bytes, or
      // no file at all.
      EXPECT_EQ(bytesAt(newInfo),
                c.newRootThere ? std::optional<QByteArray>("the new root's") : std::nullopt);
    }
  }
}
