// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// What GNOME Shell's account of an extension says about whether it runs.
#include <gtest/gtest.h>

#include "platform/dashtodock/shell_extensions.h"

using namespace kestrelle;

// Feeds extensionRuns a table of shell answers. It must say yes only to a numeric state of 1 whose
// `enabled` is absent or true, and no to an empty map or a state given as text. The list of known
// dock extensions must also hold both UUIDs named at the end.
TEST(ShellExtensions, AnExtensionRunsOnlyInStateOneAndNotWhereTheShellSaysItIsOff) {
  struct Row {
    const char* what;
    QVariantMap info;
    bool runs;
  };
  const Row rows[] = {
      {"enabled (GNOME 43 tells no more)", {{"state", 1.0}}, true},
      {"enabled, and said so (GNOME 44 and later)", {{"state", 1.0}, {"enabled", true}}, true},
      {"running but being turned off", {{"state", 1.0}, {"enabled", false}}, false},
      {"disabled", {{"state", 2.0}}, false},
      {"failed to load", {{"state", 3.0}, {"enabled", true}}, false},
      {"out of date", {{"state", 4.0}}, false},
      {"only loaded so far", {{"state", 6.0}, {"enabled", true}}, false},
      {"unknown to the shell (an empty answer)", {}, false},
      {"a state that is not a number", {{"state", "enabled"}}, false},
  };
  // EXPECT rather than ASSERT, so one failing row does not hide the others; its text names it in
  // the output.
  for (const Row& row : rows) EXPECT_EQ(DashToDock::extensionRuns(row.info), row.runs) << row.what;
  EXPECT_TRUE(DashToDock::dockExtensionUuids().contains("ubuntu-dock@ubuntu.com"));
  EXPECT_TRUE(DashToDock::dockExtensionUuids().contains("dash-to-dock@micxgx.gmail.com"));
}
