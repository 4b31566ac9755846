// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "overlay/edit_mode.h"

using namespace kestrelle;

// Without force, Option must be the only real modifier; the keypad and group-switch flags are
// ignored, since they do not stand for a held modifier key. Force overrides the modifiers but not
// the missing trust.
TEST(EditMode, OptionAloneWithTrustOrForced) {
  const Qt::KeyboardModifiers alt = Qt::AltModifier;
  struct Case {
    Qt::KeyboardModifiers flags;
    bool trusted;
    bool force;
    bool wanted;
  };
  const Case cases[] = {
      {alt, true, false, true},
      {Qt::NoModifier, true, false, false},
      {alt | Qt::ShiftModifier, true, false, false},
      {alt | Qt::ControlModifier, true, false, false},
      {alt | Qt::MetaModifier, true, false, false},  // Super stands for Command
      {alt | Qt::KeypadModifier, true, false, true},
      {alt | Qt::GroupSwitchModifier, true, false, true},
      {alt, false, false, false},  // never without trust
      {Qt::NoModifier, true, true, true},
      {Qt::ShiftModifier, true, true, true},
      {alt, false, true, false},  // not even forced
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EditMode::wanted(c.flags, c.trusted, c.force), c.wanted)
        << int(c.flags) << " trusted " << c.trusted << " force " << c.force;
  }
}

// The value is compared byte for byte: it is neither trimmed nor read as a number or a boolean
// word.
TEST(EditMode, OnlyExactlyOneForces) {
  EXPECT_TRUE(EditMode::forcedBy("1"));
  for (const char* value : {"", "0", "true", "1 ", " 1", "11", "yes"})
    EXPECT_FALSE(EditMode::forcedBy(value)) << value;
  // A null array, which Qt tells apart from the empty one in the loop, does not force either.
  EXPECT_FALSE(EditMode::forcedBy(QByteArray()));
}

// The hold through a user's requests and gestures, by the second: on, off, and running out half a
// minute after it was last used.
TEST(EditMode, AHoldEndsWhenTurnedOffOrLeftUnused) {
  using EditMode::Hold;
  using T = Hold::Time;
  enum class Step { Toggle, Start, Stop, Used };
  struct Event {
    int second;
    Step step;
  };
  // Events run in order, then the hold is asked at askedAt, which may lie well after the last
  // event. leftSeconds is empty exactly where the hold is off.
  struct Case {
    const char* what;
    std::vector<Event> events;
    int askedAt;
    bool on;
    std::optional<int> leftSeconds;
  };
  // The end is exclusive. Toggled at 0 and used at 20, the hold runs until 50: at 45 it has 5
  // seconds left, at 50 it is off. Toggled at 0 and again at 40, it had already ended at 30, so
  // the second toggle turns it on until 70 and leaves 29 seconds at 41.
  const Case cases[] = {
      {"never asked for", {}, 0, false, std::nullopt},
      {"toggled on", {{0, Step::Toggle}}, 0, true, 30},
      {"toggled on, just before it runs out", {{0, Step::Toggle}}, 29, true, 1},
      {"toggled on, run out", {{0, Step::Toggle}}, 30, false, std::nullopt},
      {"toggled twice", {{0, Step::Toggle}, {5, Step::Toggle}}, 6, false, std::nullopt},
      {"toggled again after it ran out: on anew",
       {{0, Step::Toggle}, {40, Step::Toggle}},
       41,
       true,
       29},
      {"a gesture starts the time again", {{0, Step::Toggle}, {20, Step::Used}}, 45, true, 5},
      {"run out after the last gesture",
       {{0, Step::Toggle}, {20, Step::Used}},
       50,
       false,
       std::nullopt},
      {"a gesture after it ran out does not bring it back",
       {{0, Step::Toggle}, {31, Step::Used}},
       32,
       false,
       std::nullopt},
      {"a gesture with no hold makes none", {{0, Step::Used}}, 1, false, std::nullopt},
      {"started twice: the time counts from the second",
       {{0, Step::Start}, {10, Step::Start}},
       35,
       true,
       5},
      {"stopped", {{0, Step::Start}, {1, Step::Stop}}, 2, false, std::nullopt},
      {"stopped, then toggled: on",
       {{0, Step::Start}, {1, Step::Stop}, {2, Step::Toggle}},
       3,
       true,
       29},
  };
  for (const Case& c : cases) {
    // Times are passed in as plain values, so half a minute passes here without waiting.
    Hold hold;
    for (const Event& e : c.events) {
      const T at = std::chrono::seconds(e.second);
      switch (e.step) {
        case Step::Toggle: {
          // toggle returns the state it leaves behind, which must match what on() says for the
          // same instant.
          const bool after = hold.toggle(at);
          EXPECT_EQ(after, hold.on(at)) << c.what;
        } break;
        case Step::Start:
          hold.start(at);
          break;
        case Step::Stop:
          hold.stop();
          break;
        case Step::Used:
          hold.used(at);
          break;
      }
    }
    const T asked = std::chrono::seconds(c.askedAt);
    EXPECT_EQ(hold.on(asked), c.on) << c.what;
    const std::optional<T> left = hold.left(asked);
    EXPECT_EQ(left.has_value(), c.leftSeconds.has_value()) << c.what;
    // The check above does not end the test on a mismatch, so both values are tested again before
    // either is dereferenced.
    if (left && c.leftSeconds) {
      EXPECT_EQ(*left, std::chrono::seconds(*c.leftSeconds)) << c.what;
    }
  }
}
