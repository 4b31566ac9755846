// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

// Which Dock host to draw on, chosen again whenever a Dock may have come, gone or changed. Pure:
// the session's watchers say what runs, this says what to do about it.
namespace kestrelle::DockChoice {

// How long the Dock in use may be away before another (or none) is taken: a Dock restarted to
// read a rewritten list, or a shell restarted in place, is back within it (the simulated Dock's
// supervisor waits at most 5 s before it starts a failing Dock again).
inline constexpr std::chrono::milliseconds kGrace{6000};

struct Situation {
  // Per host, in detection order: whether its Dock runs now.
  std::vector<bool> present;
  // The host in use; none while no Dock is drawn on.
  std::optional<std::size_t> current;
  // How long the Dock in use has been away, when it is.
  std::optional<std::chrono::milliseconds> currentAwayFor;
  // A sort or a spacer rewrite is restarting the Dock in use: its absence means nothing yet.
  bool rearranging = false;
  std::chrono::milliseconds grace = kGrace;
};

struct Decision {
  enum class Kind {
    Keep,    // stay with the host in use (or with none)
    Switch,  // take `host` (none: no Dock runs)
    Wait,    // look again after `after`, unless something changes first
  };
  Kind kind = Kind::Keep;
  std::optional<std::size_t> host;
  std::chrono::milliseconds after{0};
  bool operator==(const Decision&) const = default;
};

Decision next(const Situation& now);

}  // namespace kestrelle::DockChoice
