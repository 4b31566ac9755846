// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/dock_follower.h"

#include <QLoggingCategory>

namespace kestrelle {
namespace {

// QT_LOGGING_RULES="kestrelle.docks.info=true" shows each choice.
Q_LOGGING_CATEGORY(lcDocks, "kestrelle.docks", QtWarningMsg)

// Long enough to gather a shell's burst of extension changes, short against the moment a user
// waits for the lines.
constexpr int kGatherMs = 100;

}  // namespace

DockFollower::DockFollower(const std::vector<DockHostEntry>& hosts, std::chrono::milliseconds grace,
                           QObject* parent)
    : QObject(parent), hosts_(hosts), grace_(grace), none_(makeNoDockHost()), host_(none_.get()) {
  soon_.setSingleShot(true);
  soon_.setInterval(kGatherMs);
  connect(&soon_, &QTimer::timeout, this, &DockFollower::lookAgain);
  again_.setSingleShot(true);
  connect(&again_, &QTimer::timeout, this, &DockFollower::lookAgain);
  for (const DockHostEntry& entry : hosts_)
    if (entry.watch) watches_.push_back(entry.watch([this] { soon_.start(); }));
  lookAgain();
}

DockFollower::~DockFollower() = default;

const DockHostEntry* DockFollower::entry() const {
  return current_ ? &hosts_[*current_] : nullptr;
}

void DockFollower::lookAgain() {
  soon_.stop();
  DockChoice::Situation now;
  // Every host is asked: whether the one in use is still there matters as much as the first.
  for (const DockHostEntry& entry : hosts_) now.present.push_back(entry.present && entry.present());
  now.current = current_;
  now.rearranging = rearranging && rearranging();
  now.grace = grace_;
  if (current_ && !now.present[*current_]) {
    if (!away_.isValid()) away_.start();
    now.currentAwayFor = std::chrono::milliseconds(away_.elapsed());
  } else {
    away_.invalidate();
  }
  const DockChoice::Decision decision = DockChoice::next(now);
  switch (decision.kind) {
    case DockChoice::Decision::Kind::Keep:
      // A rewrite under way while the Dock is away: looked at again soon, as it may be over.
      if (now.rearranging && current_ && !now.present[*current_]) {
        again_.start(1000);
      } else {
        again_.stop();
      }
      return;
    case DockChoice::Decision::Kind::Wait:
      again_.start(int(decision.after.count()) + 10);
      return;
    case DockChoice::Decision::Kind::Switch:
      again_.stop();
      take(decision.host);
      return;
  }
}

void DockFollower::take(std::optional<std::size_t> index) {
  qCInfo(lcDocks).noquote() << "the dock:"
                            << (index ? hosts_[*index].name : QStringLiteral("none"));
  // The old host goes before the new one is made: hosts may hold what only one may hold at a
  // time (the simulated Dock's restarter), and nothing may use the old one once it is gone.
  if (chosen_) {
    host_ = none_.get();
    emit hostChanged(*host_);
    chosen_.reset();
  }
  current_ = index;
  away_.invalidate();
  if (!index) return;
  chosen_ = hosts_[*index].make();
  host_ = chosen_.get();
  emit hostChanged(*host_);
}

}  // namespace kestrelle
