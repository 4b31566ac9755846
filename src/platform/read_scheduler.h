// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>

namespace kestrelle {

// A one-shot timer as the scheduler uses it: started again, it runs from then.
class ReadTimer {
 public:
  virtual ~ReadTimer() = default;
  virtual void start(int ms) = 0;
  virtual void stop() = 0;
  virtual bool active() const = 0;
};

// What the scheduler tells time with: the event loop's timers and a steady clock in the app, a
// hand-moved clock in tests.
class ReadClock {
 public:
  virtual ~ReadClock() = default;
  virtual qint64 nowMs() const = 0;
  virtual std::unique_ptr<ReadTimer> timer(std::function<void()> fired) = 0;
  // The steady clock and QTimer, for the event loop's thread.
  static ReadClock& real();
};

// When a dock that is read in the background is read, and with how long to answer. A change the
// dock announced makes the tree stale and starts rereads that settle: they go on, a short pause
// apart, until two in a row agree (the dock animates, and a rewrite shows old and new buttons
// side by side for a moment), at least `minSettleReads` and at most `maxSettleReads` of them. A
// read gets a budget; one that runs past it is dropped, and the budget doubles up to the most
// and the next read waits as long (a dock that hangs is read ever less often). A read that took
// longer than `slowMs` is followed by a pause as long, so a slow dock is read at most half the
// time. Asked for the tree with nothing heard, it reads no more often than the safety net.
class ReadScheduler {
 public:
  struct Pacing {
    qint64 safetyNetMs = 3000;
    int settleMs = 120;
    int minSettleReads = 0;
    int maxSettleReads = 40;
    // The first read after a change waits one settle pause too: a burst of events costs one read.
    bool firstReadSettles = false;
    int budgetMs = 1000;
    int maxBudgetMs = 32000;
    qint64 slowMs = 100;
  };
  enum class Outcome {
    OverBudget,  // dropped at its budget: nothing was learnt
    Failed,      // the dock is not there or did not answer as it should
    Same,        // as the read before it
    Changed,
  };
  // `start` begins a read with the budget given and answers false when none can start (nothing
  // to read from yet); a read it began ends with finished().
  ReadScheduler(const Pacing& pacing, std::function<bool(int budgetMs)> start,
                ReadClock& clock = ReadClock::real());
  ~ReadScheduler();
  ReadScheduler(const ReadScheduler&) = delete;
  ReadScheduler& operator=(const ReadScheduler&) = delete;

  // The dock announced a change: the tree is stale, settling starts over and a wait after a slow
  // read ends (a dock running again after a stop is read at once).
  void heard();
  // The tree is stale: the next ask reads.
  void invalidate() { stale_ = true; }
  // Stale, never read, or past the safety net.
  bool due() const;
  // The tree was asked for: a read when one is due.
  void ask() {
    if (due()) readNow();
  }
  // A read unless one is under way or a wait after a slow one runs.
  void readNow();
  void finished(Outcome outcome);
  // The reader went away: no read is under way any more, nothing waits, and the tree is stale.
  void reset();

  bool reading() const { return reading_; }
  bool settling() const { return settling_; }
  bool backingOff() const { return backOff_->active(); }
  int budgetMs() const { return budgetMs_; }

 private:
  Pacing pacing_;
  std::function<bool(int)> start_;
  ReadClock& clock_;
  std::unique_ptr<ReadTimer> backOff_;
  std::unique_ptr<ReadTimer> settle_;
  bool stale_ = true;
  bool reading_ = false;
  bool settling_ = false;
  int settleReads_ = 0;
  bool everRead_ = false;
  qint64 readAt_ = 0;
  int budgetMs_;
};

}  // namespace kestrelle
