// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

namespace kestrelle {

// One read of a dock made of many asynchronous calls, that answers once, from the event loop:
// with what its calls found, with `Result{}` (failed) where the bus is not connected, or with
// `overBudget` once its budget runs out. A new read drops the one under way, and so does the
// end of its owner: late replies then reach nobody.
//
// Every reply watcher and timer of the read has context() as its parent, and each callback
// checks its Ticket before it touches the owner; dropping the read deletes them once control is
// back in the event loop (a read is often dropped from inside one of its own callbacks).
template <typename Result>
class CancellableRead {
 public:
  // Whether the read a callback belongs to is still the one under way.
  class Ticket {
   public:
    bool live() const { return live_ && *live_; }

   private:
    friend class CancellableRead;
    explicit Ticket(std::shared_ptr<bool> live) : live_(std::move(live)) {}
    std::shared_ptr<bool> live_;
  };

  CancellableRead() = default;
  ~CancellableRead() {
    if (live_) *live_ = false;
  }
  CancellableRead(const CancellableRead&) = delete;
  CancellableRead& operator=(const CancellableRead&) = delete;

  // Starts a read; false when `connected` is not, and the read then fails from the event loop.
  bool start(int budgetMs, bool connected, std::function<void(Result)> done, Result overBudget) {
    drop();
    context_ = std::make_unique<QObject>();
    live_ = std::make_shared<bool>(true);
    done_ = std::move(done);
    budgetMs_ = std::max(1, budgetMs);
    started_.start();
    const Ticket now = ticket();
    if (!connected) {
      QTimer::singleShot(0, context_.get(), [this, now] {
        if (now.live()) finish(Result{});
      });
      return false;
    }
    QTimer::singleShot(budgetMs_, context_.get(), [this, now, overBudget] {
      if (now.live()) finish(overBudget);
    });
    return true;
  }

  bool active() const { return live_ != nullptr; }
  Ticket ticket() const { return Ticket(live_); }
  // The parent of the read's watchers and timers.
  QObject* context() const { return context_.get(); }
  // What is left of the budget, at least 1 ms.
  int left() const { return int(std::max<qint64>(1, budgetMs_ - started_.elapsed())); }

  // Ends the read with `result`: `done` is called once, after the read is dropped, so that it
  // may start the next one.
  void finish(Result result) {
    drop();
    std::function<void(Result)> done = std::move(done_);
    done_ = nullptr;
    if (done) done(std::move(result));
  }

  void drop() {
    if (live_) *live_ = false;
    live_.reset();
    if (context_) context_.release()->deleteLater();
  }

 private:
  std::unique_ptr<QObject> context_;
  std::shared_ptr<bool> live_;
  std::function<void(Result)> done_;
  QElapsedTimer started_;
  int budgetMs_ = 1;
};

}  // namespace kestrelle
