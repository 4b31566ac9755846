// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The one read of files that others name: whatever stands at the path, it returns at once, and
// says what stood in the way so that the user hears "a FIFO" or "a folder", not "missing".
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "fifo.h"
#include "settings/regular_file.h"
#include "temp_env.h"

using namespace kestrelle;
using Problem = RegularFile::Problem;

// Every row is arranged, read with a limit of 32 and checked three ways: the problem reported,
// whether bytes came back and the wording. The rows share one TempEnv, so each thing a row creates
// needs a name of its own.
TEST(RegularFileTest, WhatStandsAtThePathIsReadOrNamed) {
  TempEnv env;
  const QString root = env.root();
  // 16 bytes, within the limit of 32. It has to exist before the loop, since the first two rows
  // read it, directly and through a link.
  env.writeRawFile(root + "/entry.desktop", "[Desktop Entry]\n");
  struct Case {
    const char* what;
    std::function<QString()> arrange;  // the path to read
    Problem problem;
    const char* says;
  };
  const std::vector<Case> cases{
      {"a file", [&] { return root + "/entry.desktop"; }, Problem::none, ""},
      {"a link to a file, as packages install entries",
       [&] {
         QFile::link(root + "/entry.desktop", root + "/link.desktop");
         return root + "/link.desktop";
       },
       Problem::none, ""},
      {"nothing", [&] { return root + "/gone.desktop"; }, Problem::missing, "does not exist"},
      {"a FIFO",
       [&] {
         makeFifo(root + "/fifo.desktop");
         return root + "/fifo.desktop";
       },
       Problem::fifo, "is a FIFO, not a file"},
      {"a link to a FIFO",
       [&] {
         makeFifo(root + "/fifo2");
         QFile::link(root + "/fifo2", root + "/fifo-link.desktop");
         return root + "/fifo-link.desktop";
       },
       Problem::fifo, "is a FIFO, not a file"},
      {"a folder",
       [&] {
         QDir().mkdir(root + "/folder.desktop");
         return root + "/folder.desktop";
       },
       Problem::folder, "is a folder"},
      {"a device", [] { return QStringLiteral("/dev/null"); }, Problem::special, "not a file"},
      {"a file too large",
       [&] {
         // 64 bytes is twice the limit the loop passes, so this regular file is refused for its
         // size alone.
         env.writeRawFile(root + "/huge.desktop", QByteArray(64, '#'));
         return root + "/huge.desktop";
       },
       Problem::tooLarge, "too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Called once and kept, because arranging a row also creates what stands at the path.
    const QString path = c.arrange();
    // No row expects this value, so a read that never sets the problem fails every row, the
    // successful ones included.
    Problem problem = Problem::unreadable;
    std::optional<QByteArray> bytes;
    // Opening a FIFO for reading normally waits for a writer, so the read runs inside a helper
    // that checks it returns.
    EXPECT_TRUE(
        returnsWithoutBlocking(path, [&] { bytes = RegularFile::read(path, 32, 0, &problem); }));
    EXPECT_EQ(problem, c.problem);
    // Bytes come back exactly when there is no problem; their content is not compared.
    EXPECT_EQ(bytes.has_value(), c.problem == Problem::none);
    if (c.problem != Problem::none) {
      EXPECT_TRUE(RegularFile::describe(problem).contains(c.says)) << c.says;
    }
  }
}
