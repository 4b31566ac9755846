// Both programs on the command line: help, version, and a mistake.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include "platform/single_instance.h"
#include "temp_env.h"

namespace {

struct Outcome {
  int code = -1;
  QString out;
  QString err;
};

Outcome run(const QString& program, const QStringList& args) {
  QProcess p;
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.remove("DISPLAY");  // neither needs a display to answer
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

}  // namespace
