// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Both programs on the command line: help, version, and a mistake.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <optional>

#include <sys/stat.h>
#include <QFile>

#include "other_user.h"
#include "platform/single_instance.h"
#include "settings/paths.h"
#include "temp_env.h"

namespace {

struct Outcome {
  int code = -1;
  QString out;
  QString err;
};

Outcome run(const QString& program, const QStringList& args, const QString& lang = "C.UTF-8") {
  QProcess p;
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.remove("DISPLAY");  // neither needs a display to answer
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) e.remove(name);
  e.insert("LANG", lang);
  p.setProcessEnvironment(e);
  p.start(program, args);
  if (!p.waitForFinished(5000)) p.kill();
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

TEST(CommandLine, HelpVersionAndMistakes) {
  for (const QString program : {KESTRELLE_BIN, KESTRELLE_DOCK_BIN}) {
    const Outcome help = run(program, {"--help"});
    EXPECT_EQ(help.code, 0) << program.toStdString();
    EXPECT_TRUE(help.out.contains("usage:")) << program.toStdString();
    EXPECT_TRUE(help.out.contains("XDG_CONFIG_HOME")) << program.toStdString();
    const Outcome version = run(program, {"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_TRUE(version.out.contains(QRegularExpression("^kestrelle(-dock)? \\d+\\.\\d+")))
        << version.out.toStdString();
    const Outcome bogus = run(program, {"--bogus"});
    EXPECT_EQ(bogus.code, 2) << program.toStdString();
    EXPECT_TRUE(bogus.err.contains("usage:")) << program.toStdString();
    EXPECT_TRUE(bogus.out.isEmpty());
  }
}

// The help tells each Dock's own ways under its name (the simulated Dock's grant only there) and
// every file each one writes; in the user's language where there is a catalogue for it.
TEST(CommandLine, HelpTellsEachDocksWaysAndFilesInTheUsersLanguage) {
  const Outcome help = run(KESTRELLE_BIN, {"--help"});
  ASSERT_EQ(help.code, 0);
  const QString& text = help.out;
  const qsizetype ways = text.indexOf("on each Dock:\n");
  const qsizetype simulated = text.indexOf("\n  simulated\n", ways);
  const qsizetype plank = text.indexOf("\n  plank\n", ways);
  const qsizetype gnome = text.indexOf("\n  dash-to-dock\n", ways);
  ASSERT_TRUE(ways > 0 && simulated > ways && plank > simulated && gnome > plank)
      << text.toStdString();
  const qsizetype grant = text.indexOf("kestrelle-dock --privacy grant");
  EXPECT_TRUE(grant > simulated && grant < plank) << "the grant is the simulated Dock's alone";
  EXPECT_EQ(text.count("--privacy grant"), 1);
  EXPECT_FALSE(text.mid(plank).contains("Option"));
  EXPECT_TRUE(text.mid(gnome).contains("hold Alt and right-click a line"));
  for (const char* file :
       {"com.apple.dock.plist", "persistent-apps-before-spacers.plist",
        "plank-launchers-before-sort.plist", "dock1/dock-items", "favorite-apps-before-sort.plist",
        "/org/gnome/shell/favorite-apps", "toolkit-accessibility", "org.kestrelle.Kestrelle.plist",
        "autostart/org.kestrelle.Kestrelle.desktop"})
    EXPECT_TRUE(text.contains(file)) << file;

  const Outcome german = run(KESTRELLE_BIN, {"--help"}, "de_DE.UTF-8");
  EXPECT_EQ(german.code, 0);
  EXPECT_TRUE(german.out.startsWith("kestrelle: zeichnet")) << german.out.toStdString();
  EXPECT_TRUE(german.out.contains("auf jedem Dock:"));
  EXPECT_FALSE(german.out.contains("usage:"));
  const Outcome wrong = run(KESTRELLE_BIN, {"--dock", "nowhere"}, "de_DE.UTF-8");
  EXPECT_EQ(wrong.code, 2);
  EXPECT_TRUE(wrong.err.startsWith("kestrelle: kein solches Dock: nowhere"))
      << wrong.err.toStdString();
}

// Started where there is no desktop (a console, ssh without X): a sentence and status 1, not Qt's
// abort with its advice to reinstall.
TEST(CommandLine, WithoutADisplaySaysSoAndFails) {
  struct Case {
    const char* display;  // nullptr: unset
    const char* says;
  };
  const Case cases[] = {{nullptr, "DISPLAY is not set"},
                        {":9987", "the X display :9987 cannot be opened"}};
  for (const QString program : {KESTRELLE_BIN, KESTRELLE_DOCK_BIN}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(program.toStdString() + " " + (c.display ? c.display : "unset"));
      TempEnv env;
      QProcess p;
      QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
      e.remove("DISPLAY");
      e.remove("QT_QPA_PLATFORM");
      e.remove("WAYLAND_DISPLAY");
      if (c.display) e.insert("DISPLAY", c.display);
      p.setProcessEnvironment(e);
      p.start(program, {});
      ASSERT_TRUE(p.waitForFinished(10000));
      const QString err = QString::fromUtf8(p.readAllStandardError());
      EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(p.exitCode(), 1);
      EXPECT_TRUE(err.contains(c.says)) << err.toStdString();
      EXPECT_FALSE(err.contains("einstall")) << err.toStdString();
    }
  }
}

TEST(CommandLine, ALaunchThatCannotHandOverSaysWhyAndFails) {
  // An instance that holds the session's name but never answers: the launch must not wait
  // silently and exit as if it had handed over.
  TempEnv env;
  kestrelle::SingleInstance deaf;
  ASSERT_TRUE(deaf.isPrimary());
  QElapsedTimer t;
  t.start();
  const Outcome launch = run(KESTRELLE_BIN, {});
  EXPECT_EQ(launch.code, 1);
  EXPECT_TRUE(launch.err.startsWith("kestrelle: another instance is running, but"))
      << launch.err.toStdString();
  EXPECT_LT(t.elapsed(), 5000);
}

// What no rendezvous can be had for never keeps the user from the app: another user holding the
// name earlier versions used, or a runtime folder open to others. The launch runs, and says why
// where there is something to say.
TEST(CommandLine, ALaunchRunsWhateverHoldsOrSpoilsTheRendezvous) {
  struct Case {
    const char* what;
    bool holdOldName;
    int folderMode;
    const char* says;  // on stderr; empty: nothing to say
  };
  const Case cases[] = {
      {"another user holds the old name", true, 0700, ""},
      {"the runtime folder is open to others", false, 0755,
       "kestrelle: running without the single-instance check: the runtime folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempEnv env;
    std::optional<other_user::OldNameHolder> holder;
    if (c.holdOldName) {
      holder.emplace();
      ASSERT_TRUE(holder->holding());
    }
    ::chmod(QFile::encodeName(kestrelle::Paths::runtimeDir()).constData(), mode_t(c.folderMode));
    QProcess app;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.remove("DISPLAY");
    e.insert("QT_QPA_PLATFORM", "offscreen");
    app.setProcessEnvironment(e);
    app.start(KESTRELLE_BIN, {});
    ASSERT_TRUE(app.waitForStarted(5000));
    // Still running a while later: it did not leave as a later launch would.
    EXPECT_FALSE(app.waitForFinished(1500)) << app.readAllStandardError().toStdString();
    app.terminate();
    if (!app.waitForFinished(5000)) app.kill();
    app.waitForFinished(2000);
    const QString err = QString::fromUtf8(app.readAllStandardError());
    if (*c.says) {
      EXPECT_TRUE(err.contains(c.says)) << err.toStdString();
    } else {
      EXPECT_FALSE(err.contains("single-instance")) << err.toStdString();
      EXPECT_FALSE(err.contains("another")) << err.toStdString();
    }
  }
}

}  // namespace
