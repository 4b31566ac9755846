// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "panel/dock_model.h"
#include "settings/line_settings.h"
#include "settings/prefs_store.h"
#include "temp_env.h"

using namespace kestrelle;

// Checks the panel's model from two sides: the values and callbacks it has before anything is
// connected, and what removing all lines does to the stored preferences. The second test works on
// the shared preferences object, so it needs a temporary environment in place first.
TEST(DockModel, StartsWithItsDefaultsAndInertCallbacks) {
  DockModel m;
  EXPECT_EQ(m.lineCount(), 0);
  EXPECT_TRUE(m.trusted());
  EXPECT_FALSE(m.openAtLogin());
  EXPECT_EQ(m.iconSize(), 46.0);
  EXPECT_FALSE(m.canUndoSort());
  // Nothing has been assigned yet, so the defaults themselves must be callable.
  for (const auto* callback : {&m.onSort, &m.onUndoSort, &m.onToggleLogin, &m.onOpenAccessibility,
                               &m.onCustomDefaultColor, &m.onShowWelcome})
    (*callback)();
}

TEST(DockModel, RemoveAllWritesBothValuesEvenWhenEmpty) {
  TempEnv env;
  PrefsDomain& prefs = Preferences::standard();
  QSignalSpy writes(&Preferences::instance(), &Preferences::changed);

  DockModel m;
  m.removeAll();
  // Two writes, so a refresh follows even when there was nothing to remove.
  EXPECT_EQ(writes.count(), 2);
  EXPECT_EQ(prefs.stringArrayForKey(kDefaultsKey), QStringList{});
  EXPECT_EQ(prefs.dictionaryForKey(LineStyles::key), QVariantMap{});

  prefs.setObject(kDefaultsKey, QStringList{"/Applications/Mail.app"});
  // The style is stored under the same path as the line, so removeAll has to clear both values; a
  // style left behind would show up in the last check.
  LineStyles::update("/Applications/Mail.app", [](LineStyle& s) { s.thickness = 4.0; });
  m.removeAll();
  EXPECT_EQ(prefs.stringArrayForKey(kDefaultsKey), QStringList{});
  EXPECT_TRUE(LineStyles::all().empty());
}
