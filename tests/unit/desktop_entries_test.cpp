// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/dashtodock/desktop_entries.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "temp_env.h"

namespace kestrelle::DashToDock {
namespace {

// Sets an environment variable for the life of the object, and puts back what was there.
class EnvVar {
 public:
  EnvVar(const char* name, const QByteArray& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), saved_(qgetenv(name)) {
    qputenv(name, value);
  }
  ~EnvVar() { had_ ? (void)qputenv(name_, saved_) : (void)qunsetenv(name_); }

 private:
  const char* name_;
  bool had_;
  QByteArray saved_;
};

void write(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

TEST(DesktopEntries, SearchPathOrderSubfolderIdsAndTheUsersLanguage) {
  TempEnv env;
  const QString home = qEnvironmentVariable("XDG_DATA_HOME");
  const QString system = env.root() + QStringLiteral("/system");
  const EnvVar dirs("XDG_DATA_DIRS", QFile::encodeName(system));
  const EnvVar all("LC_ALL", "de_DE.UTF-8");
  write(home + "/applications/kest-red.desktop", "[Desktop Entry]\nName=Red\nName[de]=Rot\n");
  write(home + "/applications/kest/blue.desktop", "[Desktop Entry]\nName=Blue\n");
  write(system + "/applications/kest-red.desktop", "[Desktop Entry]\nName=Old Red\n");
  write(system + "/applications/readme.txt", "not an entry");

  const std::vector<DesktopAppKeys::Entry> entries = desktopEntries();
  ASSERT_EQ(entries.size(), 3u);
  // The user's folder first, whatever order the files come in within it.
  EXPECT_EQ(entries[2].path, QDir::cleanPath(system + "/applications/kest-red.desktop"));
  const auto byPath = [&](const QString& path) {
    for (const DesktopAppKeys::Entry& e : entries)
      if (e.path == QDir::cleanPath(path)) return e;
    return DesktopAppKeys::Entry{};
  };
  const DesktopAppKeys::Entry red = byPath(home + "/applications/kest-red.desktop");
  EXPECT_EQ(red.id, QStringLiteral("kest-red.desktop"));
  EXPECT_EQ(red.name, QStringLiteral("Rot"));
  EXPECT_EQ(byPath(home + "/applications/kest/blue.desktop").id,
            QStringLiteral("kest-blue.desktop"));

  // The favourite's id resolves to the user's copy, under the name the shell shows.
  EXPECT_EQ(DesktopAppKeys::keysFor({QStringLiteral("Rot")}, {QStringLiteral("kest-red.desktop")},
                                    entries),
            QStringList{red.path});
}

}  // namespace
}  // namespace kestrelle::DashToDock
