// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QByteArray>
#include <Qt>
#include <chrono>
#include <optional>

// When edit mode is on. Alt stands for the Option key, Super for Command.
namespace kestrelle::EditMode {

inline constexpr char forceVariable[] = "KESTRELLE_FORCE_EDIT";

// Only the exact value "1" forces edit mode; anything else counts as absent.
inline bool forcedBy(const QByteArray& value) {
  return value == "1";
}

// Edit mode needs accessibility trust; then it is forced (or held, see Hold), or Option is held
// alone among Shift, Control, Option and Command. Caps Lock, Num Lock and the keypad flag never
// matter.
inline bool wanted(Qt::KeyboardModifiers flags, bool trusted, bool force) {
  if (!trusted) return false;
  if (force) return true;
  constexpr Qt::KeyboardModifiers relevant =
      Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  return (flags & relevant) == Qt::AltModifier;
}

// Edit mode held on without Option: a request turns it on (a launch with --edit, the panel's
// "Edit Lines…") and it stays until it is turned off or has gone unused for `idleLimit`. The
// zones cover the Dock's gaps and take the clicks there, so a hold forgotten must not stay: half
// a minute after the last gesture is long enough to find the next gap and short enough that the
// Dock is soon the user's again. Times are a steady clock's, from any fixed point.
class Hold {
 public:
  using Time = std::chrono::milliseconds;
  static constexpr Time idleLimit{30000};

  bool on(Time now) const { return since_ && now - *since_ < idleLimit; }
  // Turned on, the idle time counting from now.
  void start(Time now) { since_ = now; }
  void stop() { since_.reset(); }
  // A request that turns it off when it is on, else on. Returns whether it is on afterwards.
  bool toggle(Time now) {
    if (on(now)) {
      stop();
    } else {
      start(now);
    }
    return on(now);
  }
  // A gesture began or ended: the idle time starts again. A hold that has run out stays out.
  void used(Time now) {
    if (on(now)) since_ = now;
  }
  // How long until it runs out; nothing while it is off.
  std::optional<Time> left(Time now) const {
    if (!on(now)) return std::nullopt;
    return idleLimit - (now - *since_);
  }

 private:
  std::optional<Time> since_;
};

}  // namespace kestrelle::EditMode
