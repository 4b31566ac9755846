// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// GNOME's settings as GIO keeps them: the favourites the sort rewrites and the accessibility
// switch, through GIO's keyfile backend in a private config folder, with schemas of the test's
// own. Another process (gsettings) stands for GNOME Shell and GNOME's Settings: what it reads is
// what the shell would take, and what it writes reaches Kestrelle as the shell's changes would.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "platform/dashtodock/favorites_store.h"
#include "platform/dashtodock/gnome_access.h"
#include "platform/favorites_arranger.h"
#include "settings/line_settings.h"
#include "settings/prefs_store.h"
#include "temp_env.h"

using namespace kestrelle;

namespace {

// Set up in main before GIO reads any of them; GLib keeps the config folder it found first.
QString gConfigHome;
QString gSchemas;

constexpr char kSchemas[] = R"(<schemalist>
  <schema id="org.gnome.shell" path="/org/gnome/shell/">
    <key name="favorite-apps" type="as"><default>[]</default></key>
    <key name="enabled-extensions" type="as"><default>[]</default></key>
  </schema>
  <schema id="org.gnome.desktop.interface" path="/org/gnome/desktop/interface/">
    <key name="toolkit-accessibility" type="b"><default>false</default></key>
    <key name="gtk-theme" type="s"><default>'Adwaita'</default></key>
  </schema>
</schemalist>)";

bool compileSchemas(const QString& dir, const QByteArray& xml) {
  QDir().mkpath(dir);
  QFile f(dir + "/test.gschema.xml");
  if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size()) return false;
  f.close();
  QProcess compile;
  compile.start("glib-compile-schemas", {dir});
  return compile.waitForFinished(10000) && compile.exitCode() == 0;
}

// gsettings in a process of its own, on the same keyfile; its output trimmed.
QString gsettings(const QStringList& arguments) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", gConfigHome);
  p.setProcessEnvironment(env);
  p.start("gsettings", arguments);
  if (!p.waitForFinished(10000) || p.exitCode() != 0) return "failed: " + p.readAllStandardError();
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QByteArray keyfile() {
  QFile f(gConfigHome + "/glib-2.0/settings/keyfile");
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The keyfile without the favourites' line: everything the sort must leave alone.
QByteArray withoutFavorites(const QByteArray& file) {
  QByteArray out;
  for (const QByteArray& line : file.split('\n'))
    if (!line.startsWith("favorite-apps=")) out += line + '\n';
  return out;
}

void entry(const QString& path, const QByteArray& categories) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[Desktop Entry]\nType=Application\nName=x\nExec=x\nCategories=" + categories + "\n");
}

}  // namespace

TEST(GnomeFavorites, SortAndUndoRewriteTheFavouritesAloneAndUndoIsExact) {
  TempEnv env;
  qputenv("XDG_DATA_DIRS", QFile::encodeName(env.root() + "/system"));
  const QString apps = env.root() + "/system/applications";
  entry(apps + "/org.gnome.Terminal.desktop", "GNOME;GTK;System;TerminalEmulator;");
  entry(apps + "/firefox-esr.desktop", "Network;WebBrowser;");
  entry(apps + "/org.gnome.Chess.desktop", "GNOME;GTK;Game;BoardGame;");
  entry(apps + "/gnome/Evolution.desktop", "GNOME;GTK;Office;Email;");
  // The user's session as it was: extensions, a theme and the favourites, set by another program.
  ASSERT_EQ(gsettings({"set", "org.gnome.shell", "enabled-extensions",
                       "['dash-to-dock@micxgx.gmail.com']"}),
            "");
  ASSERT_EQ(gsettings({"set", "org.gnome.desktop.interface", "gtk-theme", "'Adwaita-dark'"}), "");
  const QString before =
      "['org.gnome.Terminal.desktop', 'firefox-esr.desktop', 'gone.desktop', "
      "'org.gnome.Chess.desktop', 'gnome-Evolution.desktop']";
  ASSERT_EQ(gsettings({"set", "org.gnome.shell", "favorite-apps", before}), "");
  const QByteArray fileBefore = keyfile();
  ASSERT_TRUE(fileBefore.contains("Adwaita-dark")) << fileBefore.toStdString();

  DashToDock::FavoritesStore store;
  ASSERT_TRUE(store.available());
  // The keyfile backend takes another program's write when it hears of the file's change.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return store.favorites().value_or(QStringList{}).size() == 5; }, 5000));
  FavoritesArranger arranger(store);
  const DockArranger::Outcome sorted = arranger.sort(48);
  ASSERT_TRUE(sorted.changed) << sorted.refusal.toStdString() << sorted.detail.toStdString();
  // What GNOME Shell reads now: the id without a file kept its place.
  EXPECT_EQ(gsettings({"get", "org.gnome.shell", "favorite-apps"}),
            "['firefox-esr.desktop', 'gnome-Evolution.desktop', 'gone.desktop', "
            "'org.gnome.Chess.desktop', 'org.gnome.Terminal.desktop']");
  EXPECT_EQ(withoutFavorites(keyfile()), withoutFavorites(fileBefore));
  const QStringList lines =
      Preferences::standard().stringArrayForKey(kDefaultsKey).value_or(QStringList{});
  EXPECT_EQ(QSet<QString>(lines.cbegin(), lines.cend()),
            (QSet<QString>{apps + "/firefox-esr.desktop", apps + "/gnome/Evolution.desktop",
                           apps + "/org.gnome.Chess.desktop"}));

  ASSERT_TRUE(arranger.undo().changed);
  EXPECT_EQ(gsettings({"get", "org.gnome.shell", "favorite-apps"}), before);
  EXPECT_EQ(keyfile(), fileBefore) << "GNOME's settings exactly as they were";
  EXPECT_TRUE(
      Preferences::standard().stringArrayForKey(kDefaultsKey).value_or(QStringList{}).isEmpty());
}

// GIO aborts the process on a schema it does not know, a missing key or a key of another type:
// without GNOME Shell (or with an odd schema) nothing is read or written and the sort says why.
TEST(GnomeFavorites, WithoutTheSchemaOrKeyNothingAbortsAndTheSortIsRefused) {
  TempEnv env;
  QTemporaryDir none;
  const QString odd = none.path() + "/odd";
  ASSERT_TRUE(compileSchemas(odd, R"(<schemalist>
  <schema id="org.gnome.shell" path="/org/gnome/shell/">
    <key name="favorite-apps" type="s"><default>''</default></key>
  </schema>
  <schema id="org.gnome.desktop.interface" path="/org/gnome/desktop/interface/">
    <key name="gtk-theme" type="s"><default>'Adwaita'</default></key>
  </schema>
</schemalist>)"));
  for (const QString& dir : {none.path(), odd}) {
    DashToDock::FavoritesStore store(dir);
    EXPECT_FALSE(store.available());
    EXPECT_FALSE(store.favorites());
    EXPECT_EQ(store.setFavorites({"x.desktop"}, {}), FavoritesSort::Store::Write::Refused);
    FavoritesArranger arranger(store);
    const DockArranger::Outcome outcome = arranger.sort(48);
    EXPECT_FALSE(outcome.changed);
    EXPECT_TRUE(outcome.detail.contains("favorite-apps")) << outcome.detail.toStdString();

    DashToDock::GnomeAccess access(dir);
    EXPECT_FALSE(access.available());
    EXPECT_FALSE(access.isOn());
    EXPECT_FALSE(access.turnOn());
  }
}

TEST(GnomeAccess, ReadsTurnsOnAndHearsChangesFromOtherPrograms) {
  ASSERT_EQ(gsettings({"reset", "org.gnome.desktop.interface", "toolkit-accessibility"}), "");
  DashToDock::GnomeAccess access;
  ASSERT_TRUE(access.available());
  EXPECT_FALSE(access.isOn());
  QSignalSpy changed(&access, &DashToDock::GnomeAccess::changed);

  // GNOME's Settings turning it on and off again.
  ASSERT_EQ(gsettings({"set", "org.gnome.desktop.interface", "toolkit-accessibility", "true"}), "");
  ASSERT_TRUE(changed.wait(5000));
  EXPECT_EQ(changed.takeFirst().value(0).toBool(), true);
  EXPECT_TRUE(access.isOn());
  ASSERT_EQ(gsettings({"set", "org.gnome.desktop.interface", "toolkit-accessibility", "false"}),
            "");
  ASSERT_TRUE(changed.wait(5000));
  EXPECT_EQ(changed.takeFirst().value(0).toBool(), false);

  // The access prompt's "turn it on": stored where the shell reads it.
  EXPECT_TRUE(access.turnOn());
  EXPECT_TRUE(access.isOn());
  EXPECT_EQ(gsettings({"get", "org.gnome.desktop.interface", "toolkit-accessibility"}), "true");
  if (changed.isEmpty()) {
    ASSERT_TRUE(changed.wait(2000));
  }
  EXPECT_EQ(changed.last().value(0).toBool(), true);
}

int main(int argc, char** argv) {
  QTemporaryDir root;
  if (!root.isValid()) return 1;
  gConfigHome = root.path() + "/config";
  gSchemas = root.path() + "/schemas";
  if (!compileSchemas(gSchemas, kSchemas)) {
    fprintf(stderr, "glib-compile-schemas failed\n");
    return 1;
  }
  // Before anything of GIO's runs: the backend, its file and the schemas are chosen once.
  qputenv("GSETTINGS_BACKEND", "keyfile");
  qputenv("GSETTINGS_SCHEMA_DIR", QFile::encodeName(gSchemas));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(gConfigHome));
  QCoreApplication app(argc, argv);
  // GIO's backend is made once, on first use, with the config folder of that moment: made here,
  // it keeps this one while the tests point XDG_CONFIG_HOME at folders of their own.
  const DashToDock::FavoritesStore first;
  if (!first.available()) {
    fprintf(stderr, "the test's schemas are not found\n");
    return 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
