// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Which Dock runs: the registry's hosts asked in order.
#include <gtest/gtest.h>

#include "platform/dock_host_registry.h"

using namespace kestrelle;

namespace {

struct Detection {
  std::vector<bool> present;  // per host, in the registry's order
  QString chosen;             // empty: none
};

class DetectionTest : public ::testing::TestWithParam<Detection> {};

TEST_P(DetectionTest, TheFirstHostThatRunsElseNone) {
  const Detection& row = GetParam();
  std::vector<DockHostEntry> hosts;
  int asked = 0;
  for (std::size_t i = 0; i < row.present.size(); ++i)
    hosts.push_back({.name = QStringLiteral("dock%1").arg(i), .present = [&asked, &row, i] {
                       ++asked;
                       return bool(row.present[i]);
                     }});
  const DockHostEntry* chosen = DockHosts::detect(hosts);
  EXPECT_EQ(chosen ? chosen->name : QString(), row.chosen);
  // A host after the one that runs is never asked: asking may be a bus round trip.
  const qsizetype index = row.chosen.isEmpty() ? 0 : row.chosen.mid(4).toInt();
  const bool found = std::find(row.present.begin(), row.present.end(), true) != row.present.end();
  EXPECT_EQ(asked, found ? index + 1 : qsizetype(row.present.size()));
}

INSTANTIATE_TEST_SUITE_P(Order, DetectionTest,
                         ::testing::Values(Detection{{true, true}, "dock0"},
                                           Detection{{false, true}, "dock1"},
                                           Detection{{false, false}, ""},
                                           Detection{{false, false, true}, "dock2"},
                                           Detection{{}, ""}));

TEST(DockHostRegistry, AHostWithoutAPresenceCheckIsNeverDetected) {
  const std::vector<DockHostEntry> hosts{{.name = "first"},
                                         {.name = "second", .present = [] { return true; }}};
  EXPECT_EQ(DockHosts::detect(hosts)->name, "second");
  EXPECT_EQ(DockHosts::detect({{.name = "only"}}), nullptr);
}

}  // namespace
