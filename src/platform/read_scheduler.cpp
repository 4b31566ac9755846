// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/read_scheduler.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace kestrelle {
namespace {

// The callback runs from the event loop of the thread that made the timer. Destroying this object
// ends the connection, so nothing fires afterwards.
class QtTimer : public ReadTimer {
 public:
  explicit QtTimer(std::function<void()> fired) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, std::move(fired));
  }
  void start(int ms) override { timer_.start(ms); }
  void stop() override { timer_.stop(); }
  bool active() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

class RealClock : public ReadClock {
 public:
  RealClock() { started_.start(); }
  qint64 nowMs() const override { return started_.elapsed(); }
  std::unique_ptr<ReadTimer> timer(std::function<void()> fired) override {
    return std::make_unique<QtTimer>(std::move(fired));
  }

 private:
  QElapsedTimer started_;
};

}  // namespace

ReadClock& ReadClock::real() {
  static RealClock clock;
  return clock;
}

ReadScheduler::ReadScheduler(const Pacing& pacing, std::function<bool(int)> start, ReadClock& clock)
    : pacing_(pacing),
      start_(std::move(start)),
      clock_(clock),
      backOff_(clock.timer([this] {
        // A pause after a slow but complete read ends without another read unless the tree went
        // stale. An over-budget read leaves it stale, so that one is tried again here.
        if (stale_) readNow();
      })),
      settle_(clock.timer([this] { readNow(); })),
      budgetMs_(pacing.budgetMs) {}

ReadScheduler::~ReadScheduler() = default;

void ReadScheduler::heard() {
  stale_ = true;
  settling_ = true;
  settleReads_ = 0;
  backOff_->stop();
  if (!pacing_.firstReadSettles) {
    settle_->stop();
    // If a read is under way this does nothing, and stale_ makes finished() start the next one.
    readNow();
  } else if (!settle_->active()) {
    // A running pause is not started again, so a steady stream of events cannot put the read off
    // for ever.
    settle_->start(pacing_.settleMs);
  }
}

bool ReadScheduler::due() const {
  return stale_ || !everRead_ || clock_.nowMs() - readAt_ >= pacing_.safetyNetMs;
}

void ReadScheduler::readNow() {
  if (reading_ || backOff_->active()) return;
  // The state changes only once a read has begun, so a refused start leaves the tree stale.
  // `start` must not call finished() before it returns: reading_ is still false then, and the
  // result would be ignored.
  if (!start_(budgetMs_)) return;
  stale_ = false;
  reading_ = true;
  everRead_ = true;
  readAt_ = clock_.nowMs();
}

void ReadScheduler::finished(Outcome outcome) {
  // A result that arrives after reset() with no new read begun is ignored.
  if (!reading_) return;
  reading_ = false;
  const qint64 took = clock_.nowMs() - readAt_;
  if (outcome == Outcome::OverBudget) {
    // With the default pacing, a first miss at 1000 ms gives a budget and a wait of 2000 ms, the
    // next 4000, up to 32000. One read within its budget brings it back to 1000.
    budgetMs_ = std::min(budgetMs_ * 2, pacing_.maxBudgetMs);
    stale_ = true;
    backOff_->start(budgetMs_);
    return;
  }
  budgetMs_ = pacing_.budgetMs;
  if (settling_) {
    // The first read after a change has none before it to agree with.
    const bool agrees = outcome == Outcome::Same && settleReads_ > 0;
    ++settleReads_;
    if ((agrees && settleReads_ >= pacing_.minSettleReads) ||
        settleReads_ >= pacing_.maxSettleReads)
      settling_ = false;
    else
      settle_->start(pacing_.settleMs);
  }
  if (took > pacing_.slowMs) backOff_->start(int(took));
  // A change heard while the read was under way may not show in it.
  if (stale_ && !settle_->active() && !backOff_->active()) readNow();
}

// The budget is kept, so a dock that ran over it is not back at the short one after a reset.
void ReadScheduler::reset() {
  reading_ = false;
  settling_ = false;
  stale_ = true;
  settle_->stop();
  backOff_->stop();
}

}  // namespace kestrelle
