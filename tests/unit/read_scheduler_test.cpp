// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// When a dock read in the background is read, on a clock moved by hand: settling after a change,
// the budget of a read that hangs, the pause after a slow one, and the safety net.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/read_scheduler.h"

using namespace kestrelle;
using Outcome = ReadScheduler::Outcome;

namespace {

class HandClock : public ReadClock {
 public:
  struct Slot {
    std::function<void()> fired;
    qint64 due = -1;  // -1: stopped
  };
  class Timer : public ReadTimer {
   public:
    Timer(HandClock& clock, std::size_t slot) : clock_(clock), slot_(slot) {}
    void start(int ms) override { clock_.slots_[slot_].due = clock_.now_ + ms; }
    void stop() override { clock_.slots_[slot_].due = -1; }
    bool active() const override { return clock_.slots_[slot_].due >= 0; }

   private:
    HandClock& clock_;
    std::size_t slot_;
  };

  qint64 nowMs() const override { return now_; }
  std::unique_ptr<ReadTimer> timer(std::function<void()> fired) override {
    slots_.push_back({std::move(fired), -1});
    return std::make_unique<Timer>(*this, slots_.size() - 1);
  }
  // Time passes; every timer due meanwhile fires at its moment, earliest first.
  void advance(qint64 ms) {
    const qint64 until = now_ + ms;
    for (;;) {
      auto next = std::min_element(slots_.begin(), slots_.end(), [](const Slot& a, const Slot& b) {
        return (a.due < 0 ? INT64_MAX : a.due) < (b.due < 0 ? INT64_MAX : b.due);
      });
      if (next == slots_.end() || next->due < 0 || next->due > until) break;
      now_ = next->due;
      next->due = -1;
      next->fired();
    }
    now_ = until;
  }

 private:
  qint64 now_ = 0;
  std::vector<Slot> slots_;
};

// The reads started, with their budgets and when; `connected` false: none can start.
struct Reads {
  std::vector<int> budgets;
  std::vector<qint64> at;
  bool connected = true;
};

struct Fixture {
  explicit Fixture(const ReadScheduler::Pacing& pacing)
      : scheduler(
            pacing,
            [this](int budgetMs) {
              if (!reads.connected) return false;
              reads.budgets.push_back(budgetMs);
              reads.at.push_back(clock.nowMs());
              return true;
            },
            clock) {}
  std::size_t count() const { return reads.budgets.size(); }

  HandClock clock;
  Reads reads;
  ReadScheduler scheduler;
};

ReadScheduler::Pacing settling() {
  ReadScheduler::Pacing p;
  p.safetyNetMs = 60000;
  p.maxSettleReads = 5;
  p.firstReadSettles = true;
  return p;
}

}  // namespace

TEST(ReadScheduler, AChangeIsReadAfterAPauseAndRereadUntilTwoReadsAgree) {
  Fixture f(settling());
  // A burst of events: one read, a pause after the first of them.
  f.scheduler.heard();
  f.clock.advance(50);
  f.scheduler.heard();
  f.scheduler.heard();
  EXPECT_EQ(f.count(), 0u);
  f.clock.advance(70);
  ASSERT_EQ(f.count(), 1u);
  EXPECT_EQ(f.reads.at[0], 120);
  // The first read has nothing to agree with, even when it finds the tree as it was.
  f.scheduler.finished(Outcome::Same);
  f.clock.advance(120);
  ASSERT_EQ(f.count(), 2u);
  f.scheduler.finished(Outcome::Changed);  // still animating
  f.clock.advance(120);
  ASSERT_EQ(f.count(), 3u);
  f.scheduler.finished(Outcome::Same);
  EXPECT_FALSE(f.scheduler.settling());
  f.clock.advance(10000);
  f.scheduler.ask();
  EXPECT_EQ(f.count(), 3u);
}

TEST(ReadScheduler, SettlingReadsAsOftenAsSetWhateverTheyFind) {
  struct Case {
    const char* what;
    int minReads;
    int maxReads;
    Outcome each;
    std::size_t reads;
  };
  const Case cases[] = {
      {"reads that agree stop at the least", 4, 4, Outcome::Same, 4},
      {"reads that fail stop at the most", 0, 5, Outcome::Failed, 5},
      {"reads that keep changing stop at the most", 0, 5, Outcome::Changed, 5},
      {"reads that agree at once stop at two", 0, 5, Outcome::Same, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReadScheduler::Pacing p;
    p.minSettleReads = c.minReads;
    p.maxSettleReads = c.maxReads;
    Fixture f(p);
    f.scheduler.heard();  // read at once
    for (int i = 0; i < 20; ++i) {
      if (f.scheduler.reading()) f.scheduler.finished(c.each);
      f.clock.advance(120);
    }
    EXPECT_EQ(f.count(), c.reads);
    EXPECT_FALSE(f.scheduler.settling());
  }
}

TEST(ReadScheduler, AReadPastItsBudgetDoublesItAndWaitsAsLongUpToTheMost) {
  ReadScheduler::Pacing p;
  p.budgetMs = 1000;
  p.maxBudgetMs = 8000;
  Fixture f(p);
  f.scheduler.ask();
  const std::vector<int> budgets = {1000, 2000, 4000, 8000, 8000};
  for (std::size_t i = 1; i < budgets.size(); ++i) {
    f.clock.advance(budgets[i - 1]);
    f.scheduler.finished(Outcome::OverBudget);
    // Asked for the tree meanwhile, the scheduler still waits.
    f.clock.advance(budgets[i] - 1);
    f.scheduler.ask();
    ASSERT_EQ(f.count(), i);
    f.clock.advance(1);
    ASSERT_EQ(f.count(), i + 1);
  }
  EXPECT_EQ(f.reads.budgets, budgets);
  // A read that answers in time: the budget is back to the first.
  f.scheduler.finished(Outcome::Same);
  f.scheduler.heard();
  ASSERT_EQ(f.count(), budgets.size() + 1);
  EXPECT_EQ(f.reads.budgets.back(), 1000);
}

TEST(ReadScheduler, ASlowReadIsFollowedByAPauseAsLongThatAChangeEnds) {
  Fixture f(ReadScheduler::Pacing{});
  f.scheduler.ask();
  f.clock.advance(400);
  f.scheduler.finished(Outcome::Changed);
  EXPECT_TRUE(f.scheduler.backingOff());
  f.scheduler.invalidate();
  f.clock.advance(399);
  f.scheduler.ask();
  EXPECT_EQ(f.count(), 1u);
  // Stale when the pause ends: read then without being asked.
  f.clock.advance(1);
  ASSERT_EQ(f.count(), 2u);
  // A fast read: no pause.
  f.clock.advance(100);
  f.scheduler.finished(Outcome::Same);
  f.scheduler.invalidate();
  f.scheduler.ask();
  ASSERT_EQ(f.count(), 3u);
  // Slow again, and the dock speaks: read at once.
  f.clock.advance(400);
  f.scheduler.finished(Outcome::Same);
  f.scheduler.heard();
  EXPECT_EQ(f.count(), 4u);
}

TEST(ReadScheduler, WithNothingHeardTheSafetyNetSetsTheLeastPace) {
  ReadScheduler::Pacing p;
  p.safetyNetMs = 3000;
  Fixture f(p);
  f.scheduler.ask();  // never read: due
  ASSERT_EQ(f.count(), 1u);
  f.scheduler.finished(Outcome::Same);
  f.clock.advance(2999);
  f.scheduler.ask();
  EXPECT_EQ(f.count(), 1u);
  f.clock.advance(1);
  f.scheduler.ask();
  EXPECT_EQ(f.count(), 2u);
  // A read under way is not started again, however long it takes.
  f.clock.advance(5000);
  f.scheduler.ask();
  EXPECT_EQ(f.count(), 2u);
}

TEST(ReadScheduler, AChangeHeardDuringAReadIsReadAfterIt) {
  ReadScheduler::Pacing p;
  p.maxSettleReads = 1;
  Fixture f(p);
  f.scheduler.ask();
  f.scheduler.heard();  // under way: not read twice at once
  EXPECT_EQ(f.count(), 1u);
  f.scheduler.finished(Outcome::Changed);
  EXPECT_EQ(f.count(), 2u);
}

TEST(ReadScheduler, AReaderGoneLeavesNoReadUnderWayNorAWait) {
  Fixture f(settling());
  f.scheduler.ask();
  f.clock.advance(5000);
  f.scheduler.finished(Outcome::OverBudget);  // a wait of 2 s
  f.scheduler.reset();
  // Nothing to read from: asked again and again, nothing starts and nothing is lost.
  f.reads.connected = false;
  f.scheduler.ask();
  f.clock.advance(3000);
  EXPECT_EQ(f.count(), 1u);
  f.reads.connected = true;
  f.scheduler.ask();
  EXPECT_EQ(f.count(), 2u);
}
