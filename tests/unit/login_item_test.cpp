// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Open at login through the autostart entry, and the deep link that opens the privacy settings.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

#include "fifo.h"
#include "platform/login_item.h"
#include "platform/workspace.h"
#include "settings/paths.h"
#include "temp_env.h"

using namespace kestrelle;

TEST(LoginItem, QuotesTheExecutableSoNothingBecomesAnotherArgument) {
  struct Case {
    QString path;
    QString exec;
  };
  const Case cases[] = {
      {"/usr/bin/kestrelle", R"("/usr/bin/kestrelle")"},
      {"/home/a b/kestrelle", R"("/home/a b/kestrelle")"},
      {"/x/100%/k", R"("/x/100%%/k")"},  // never a field code
      {R"(/x/"q"/k)", R"("/x/\\"q\\"/k")"},
      {"/x/$HOME/`id`/k", R"("/x/\\$HOME/\\`id\\`/k")"},
      {R"(/x/back\slash)", R"("/x/back\\\\slash")"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LoginItem::quoteExec(c.path), c.exec) << c.path.toStdString();

  // A line break in the path cannot start a key of its own.
  const QString text = LoginItem::entryText("/x/k\nHidden=true");
  EXPECT_FALSE(text.contains("\nHidden=true"));
  EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
}

TEST(LoginItem, CarriesTheArgumentsEachQuotedOnItsOwn) {
  TempEnv env;
  EXPECT_FALSE(LoginItem::enable("/usr/bin/kestrelle", {"--dock", "dash-to-dock"}));
  QFile f(LoginItem::entryPath());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("\nExec=\"/usr/bin/kestrelle\" \"--dock\" \"dash-to-dock\"\n"));
  // An argument can neither split into two, nor be a field code, nor start a key.
  const QString text = LoginItem::entryText("/k", {"a b%f\nHidden=true"});
  EXPECT_TRUE(text.contains("\nExec=\"/k\" \"a b%%fHidden=true\"\n")) << text.toStdString();
  EXPECT_TRUE(LoginItem::parseEntry(text.toUtf8()).ours);
  EXPECT_FALSE(LoginItem::parseEntry(text.toUtf8()).hidden);
}

TEST(LoginItem, SwitchesTheAutostartEntryBothWays) {
  TempEnv env;
  EXPECT_FALSE(LoginItem::isEnabled());
  EXPECT_FALSE(LoginItem::enable("/opt/kestrelle/bin/kestrelle"));
  EXPECT_TRUE(LoginItem::isEnabled());
  QFile f(Paths::autostartDir() + "/org.kestrelle.Kestrelle.desktop");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("\nExec=\"/opt/kestrelle/bin/kestrelle\"\n"));

  EXPECT_FALSE(LoginItem::disable());
  EXPECT_FALSE(LoginItem::isEnabled());
  EXPECT_FALSE(LoginItem::disable()) << "switching off twice is no error";

  // An entry the desktop hides does not open the program.
  env.writeRawFile(LoginItem::entryPath(), "[Desktop Entry]\nExec=k\nHidden=true\n");
  EXPECT_FALSE(LoginItem::isEnabled());
}

TEST(LoginItem, ReadsTheEntryByTheDesktopEntryRules) {
  struct Case {
    QByteArray text;
    bool hidden;
    bool ours;
  };
  const Case cases[] = {
      {"[Desktop Entry]\nExec=k\n", false, false},
      {"[Desktop Entry]\nHidden=true\n", true, false},
      {"[Desktop Entry]\nHidden = true\n", true, false},  // spaces around "=" do not count
      {"[Desktop Entry]\n  Hidden\t=true  \n", true, false},
      {"[Desktop Entry]\nHidden=false\n", false, false},
      {"[Desktop Entry]\nX-GNOME-Autostart-enabled = false\n", true, false},
      {"[Desktop Entry]\n# Hidden=true\n", false, false},         // a comment
      {"[Desktop Entry]\n[Other]\nHidden=true\n", false, false},  // another group's key
      {"[Desktop Entry]\nX-Kestrelle-Managed = true\n", false, true},
      {"[Other]\nX-Kestrelle-Managed=true\n", false, false},
  };
  for (const Case& c : cases) {
    const LoginItem::EntryInfo info = LoginItem::parseEntry(c.text);
    EXPECT_EQ(info.hidden, c.hidden) << c.text.constData();
    EXPECT_EQ(info.ours, c.ours) << c.text.constData();
  }
  EXPECT_TRUE(LoginItem::parseEntry(LoginItem::entryText("/usr/bin/kestrelle").toUtf8()).ours);
}

TEST(LoginItem, NeverWritesOrRemovesAnEntryItDidNotWrite) {
  TempEnv env;
  const QString path = LoginItem::entryPath();
  const QByteArray own = "[Desktop Entry]\nExec=/home/me/bin/kestrelle --quiet\n";
  const QByteArray hidden = "[Desktop Entry]\nExec=kestrelle\nHidden = true\n";
  for (const QByteArray& text : {own, hidden}) {
    env.writeRawFile(path, text);
    const std::optional<QString> on = LoginItem::enable("/usr/bin/kestrelle");
    const std::optional<QString> off = LoginItem::disable();
    for (const std::optional<QString>& error : {on, off}) {
      ASSERT_TRUE(error) << text.constData();
      EXPECT_TRUE(error->contains("not written by Kestrelle")) << error->toStdString();
      EXPECT_TRUE(error->contains(path));
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), text);
  }
  EXPECT_FALSE(LoginItem::isEnabled()) << "Hidden = true is hidden";

  // The entry that earlier versions wrote, without the mark, is still ours to switch off.
  const QByteArray earlier =
      "[Desktop Entry]\nType=Application\nName=Kestrelle\n"
      "Comment=Separator lines between the icons of the Dock\nExec=\"/opt/k b/kestrelle\"\n"
      "Icon=kestrelle\nTerminal=false\nNoDisplay=true\nX-GNOME-Autostart-enabled=true\n";
  env.writeRawFile(path, earlier);
  EXPECT_TRUE(LoginItem::isEnabled());
  EXPECT_FALSE(LoginItem::disable());
  EXPECT_FALSE(QFile::exists(path));
  env.writeRawFile(path, earlier + "Hidden=true\n");  // but not once the user edited it
  EXPECT_TRUE(LoginItem::disable());

  // A link in the entry's place: neither replaced nor its target removed, even when the target
  // is an entry of ours.
  const QString target = env.root() + "/elsewhere.desktop";
  env.writeRawFile(target, LoginItem::entryText("/usr/bin/kestrelle").toUtf8());
  QFile::remove(path);
  ASSERT_TRUE(QFile::link(target, path));
  EXPECT_TRUE(LoginItem::isEnabled());
  EXPECT_TRUE(LoginItem::disable());
  EXPECT_TRUE(LoginItem::enable("/opt/other/kestrelle"));
  EXPECT_TRUE(QFileInfo(path).isSymLink());
  EXPECT_TRUE(QFileInfo::exists(target));
  QFile t(target);
  ASSERT_TRUE(t.open(QIODevice::ReadOnly));
  EXPECT_EQ(t.readAll(), LoginItem::entryText("/usr/bin/kestrelle").toUtf8());

  // A FIFO in its place blocks nothing and is left there.
  QFile::remove(path);
  ASSERT_TRUE(makeFifo(path));
  bool enabled = true;
  EXPECT_TRUE(returnsWithoutBlocking(path, [&] { enabled = LoginItem::isEnabled(); }));
  EXPECT_FALSE(enabled);
  EXPECT_TRUE(returnsWithoutBlocking(path, [] { EXPECT_TRUE(LoginItem::enable("/k")); }));
  EXPECT_TRUE(returnsWithoutBlocking(path, [] { EXPECT_TRUE(LoginItem::disable()); }));
}

namespace {

std::optional<QByteArray> bytesAt(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return f.readAll();
}

}  // namespace

// Earlier versions wrote the entry as kestrelle.desktop. Ours there moves to the desktop id's name
// with every byte (an Exec with --dock, an edit), and is never left beside a second entry that
// would start Kestrelle twice; the user's entry there is theirs.
TEST(LoginItem, TakesOverTheEntryWrittenUnderTheOldName) {
  const QByteArray ours = LoginItem::entryText("/opt/k/kestrelle").toUtf8();
  const QByteArray oursWithDock =
      "[Desktop Entry]\nExec=\"/usr/bin/kestrelle\" --dock plank\n"
      "X-Kestrelle-Managed=true\n";
  const QByteArray earlier =
      "[Desktop Entry]\nType=Application\nName=Kestrelle\n"
      "Comment=Separator lines between the icons of the Dock\nExec=\"/usr/bin/kestrelle\"\n"
      "Icon=kestrelle\nTerminal=false\nNoDisplay=true\nX-GNOME-Autostart-enabled=true\n";
  const QByteArray users = "[Desktop Entry]\nExec=kestrelle --dock plank\n";
  const QByteArray usersOff = "[Desktop Entry]\nExec=kestrelle\nHidden=true\n";
  struct Case {
    const char* what;
    std::optional<QByteArray> oldBefore, newBefore, oldAfter, newAfter;
    bool enabled;
  };
  const Case cases[] = {
      {"ours moves", oursWithDock, {}, {}, oursWithDock, true},
      {"the unmarked one moves", earlier, {}, {}, earlier, true},
      {"ours beside ours goes", ours, oursWithDock, {}, oursWithDock, true},
      {"ours beside the user's goes", ours, usersOff, {}, usersOff, false},
      {"the user's stays", users, {}, users, {}, true},
      {"the user's, off, stays", usersOff, {}, usersOff, {}, false},
  };
  for (const Case& c : cases) {
    TempEnv env;
    if (c.oldBefore) env.writeRawFile(LoginItem::oldEntryPath(), *c.oldBefore);
    if (c.newBefore) env.writeRawFile(LoginItem::entryPath(), *c.newBefore);
    LoginItem::adoptOldEntry();
    EXPECT_EQ(bytesAt(LoginItem::oldEntryPath()), c.oldAfter) << c.what;
    EXPECT_EQ(bytesAt(LoginItem::entryPath()), c.newAfter) << c.what;
    EXPECT_EQ(LoginItem::isEnabled(), c.enabled) << c.what;
  }

  // The switch itself, before any launch moved the entry: on replaces ours under the old name,
  // off removes ours under either; the user's under the old name fails both and stays.
  TempEnv env;
  env.writeRawFile(LoginItem::oldEntryPath(), earlier);
  EXPECT_FALSE(LoginItem::enable("/usr/bin/kestrelle"));
  EXPECT_FALSE(QFile::exists(LoginItem::oldEntryPath()));
  env.writeRawFile(LoginItem::oldEntryPath(), ours);
  EXPECT_FALSE(LoginItem::disable());
  EXPECT_FALSE(QFile::exists(LoginItem::oldEntryPath()));
  EXPECT_FALSE(QFile::exists(LoginItem::entryPath()));
  EXPECT_FALSE(LoginItem::isEnabled());
  env.writeRawFile(LoginItem::oldEntryPath(), users);
  for (const std::optional<QString>& error :
       {LoginItem::enable("/usr/bin/kestrelle"), LoginItem::disable()}) {
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains(LoginItem::oldEntryPath())) << error->toStdString();
  }
  EXPECT_EQ(bytesAt(LoginItem::oldEntryPath()), users);
  EXPECT_FALSE(QFile::exists(LoginItem::entryPath()));
}

TEST(LoginItem, AFolderThatCannotBeWrittenReportsTheError) {
  // A file where the folder should be: no user, not even root, can write the entry.
  TempEnv env;
  env.writeRawFile(Paths::autostartDir(), "not a folder");
  const std::optional<QString> error = LoginItem::enable("/usr/bin/kestrelle");
  ASSERT_TRUE(error);
  EXPECT_FALSE(error->isEmpty());
  EXPECT_FALSE(LoginItem::isEnabled());
}

TEST(Workspace, OpensOnlyThePrivacySettingsLink) {
  EXPECT_FALSE(Workspace::openUrl(QUrl("file:///bin/sh")));
  EXPECT_FALSE(Workspace::openUrl(QUrl("x-apple.systempreferences:com.apple.preference.dock")));
  EXPECT_FALSE(Workspace::openUrl(QUrl()));
}
