// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Which Dock to draw on as Docks come and go.
#include <gtest/gtest.h>

#include "dock/dock_choice.h"

using namespace kestrelle;
using namespace std::chrono_literals;
using Kind = DockChoice::Decision::Kind;

namespace {

// Checks the decision about which Dock to draw on, as a table of situations and expected answers.
// The function under test gets its whole state in one value, elapsed time included, so the rows
// need no clock, no running Dock and no particular order. A row lists which Docks run, the one in
// use, how long that one has been away and whether a sort is restarting it.
struct Row {
  const char* what;
  DockChoice::Situation now;
  DockChoice::Decision expected;
};

class DockChoiceTest : public ::testing::TestWithParam<Row> {};

TEST_P(DockChoiceTest, Decides) {
  EXPECT_EQ(DockChoice::next(GetParam().now), GetParam().expected) << GetParam().what;
}

// Positions in the list of running Docks, where a lower one is preferred. So plank takes over from
// gnome at once, while gnome has to wait until plank has been away for the whole grace period.
constexpr std::size_t plank = 1;
constexpr std::size_t gnome = 2;

// The wait is the rest of the grace period: after 1000ms away, kGrace - 1000ms is left. At exactly
// kGrace the waiting is over and the switch is due. The rows with 10s rely on kGrace being no
// longer than that.
INSTANTIATE_TEST_SUITE_P(
    Rows, DockChoiceTest,
    ::testing::Values(
        Row{"nothing runs, nothing in use", {{false, false, false}, {}, {}, false}, {}},
        Row{"a Dock comes while none is in use: taken at once",
            {{false, true, false}, {}, {}, false},
            {Kind::Switch, plank, 0ms}},
        Row{"the Dock in use runs", {{false, true, true}, plank, {}, false}, {}},
        Row{"an earlier Dock comes beside the one in use",
            {{false, true, true}, gnome, {}, false},
            {Kind::Switch, plank, 0ms}},
        Row{"the Dock in use went a moment ago: it may be restarting",
            {{false, false, false}, plank, 1000ms, false},
            {Kind::Wait, {}, DockChoice::kGrace - 1000ms}},
        Row{"a later Dock runs while the one in use is briefly away",
            {{false, false, true}, plank, 0ms, false},
            {Kind::Wait, {}, DockChoice::kGrace}},
        Row{"the Dock in use stayed away: none is taken",
            {{false, false, false}, plank, DockChoice::kGrace, false},
            {Kind::Switch, {}, 0ms}},
        Row{"the Dock in use stayed away: the next one that runs is taken",
            {{false, false, true}, plank, 10s, false},
            {Kind::Switch, gnome, 0ms}},
        Row{"an earlier Dock comes while the one in use is away: no waiting",
            {{false, true, false}, gnome, 0ms, false},
            {Kind::Switch, plank, 0ms}},
        Row{"a sort restarts the Dock in use: nothing is decided meanwhile",
            {{false, false, true}, plank, 10s, true},
            {}},
        Row{"a host index past the list counts as gone",
            {{false, true}, 5, 10s, false},
            {Kind::Switch, 1, 0ms}}));

}  // namespace
