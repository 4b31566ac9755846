// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/plank/plank_settings.h"

using kestrelle::Plank::Edge;
using kestrelle::Plank::Settings;

namespace {

// Compiles one schema file into a folder of its own; empty on failure.
QString compiledSchema(const QTemporaryDir& dir, const QByteArray& xml) {
  QFile f(dir.path() + "/net.launchpad.plank.gschema.xml");
  if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size()) return {};
  f.close();
  QProcess compile;
  compile.start("glib-compile-schemas", {dir.path()});
  if (!compile.waitForFinished(10000) || compile.exitCode() != 0) return {};
  return dir.path();
}

}  // namespace

// GIO aborts the process on a schema it does not know and on a key the schema lacks; Plank's
// settings must read as Plank's defaults instead: no schema at all, an older schema without the
// zoom keys, and one whose icon-size is not an integer.
TEST(PlankSettings, MissingSchemaOrKeysOrWrongTypesReadAsDefaults) {
  qputenv("GSETTINGS_BACKEND", "memory");
  QTemporaryDir empty;
  const Settings none(QStringLiteral("dock1"), empty.path());
  EXPECT_FALSE(none.available());
  EXPECT_EQ(none.read(), Settings::Values{});

  QTemporaryDir odd;
  const QString dir = compiledSchema(odd, R"(<schemalist>
  <schema id="net.launchpad.plank.dock.settings">
    <key name="icon-size" type="s"><default>'huge'</default></key>
    <key name="position" type="s"><default>'left'</default></key>
    <key name="hide-mode" type="s"><default>'auto'</default></key>
  </schema>
</schemalist>)");
  ASSERT_FALSE(dir.isEmpty()) << "glib-compile-schemas failed";
  const Settings older(QStringLiteral("dock1"), dir);
  ASSERT_TRUE(older.available());
  Settings::Values expected;
  expected.edge = Edge::Left;
  expected.hideMode = "auto";
  EXPECT_EQ(older.read(), expected);
}
