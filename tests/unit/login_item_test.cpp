// Open at login through the autostart entry, and the deep link that opens the privacy settings.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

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

TEST(LoginItem, SwitchesTheAutostartEntryBothWays) {
  TempEnv env;
  EXPECT_FALSE(LoginItem::isEnabled());
  EXPECT_FALSE(LoginItem::enable("/opt/kestrelle/bin/kestrelle"));
  EXPECT_TRUE(LoginItem::isEnabled());
  QFile f(Paths::autostartDir() + "/kestrelle.desktop");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("\nExec=\"/opt/kestrelle/bin/kestrelle\"\n"));

  EXPECT_FALSE(LoginItem::disable());
  EXPECT_FALSE(LoginItem::isEnabled());
  EXPECT_FALSE(LoginItem::disable()) << "switching off twice is no error";

  // An entry the desktop hides does not open the program.
  env.writeRawFile(LoginItem::entryPath(), "[Desktop Entry]\nExec=k\nHidden=true\n");
  EXPECT_FALSE(LoginItem::isEnabled());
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
