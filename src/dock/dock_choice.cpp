// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "dock/dock_choice.h"

#include <algorithm>

namespace kestrelle::DockChoice {

Decision next(const Situation& now) {
  const auto found = std::find(now.present.begin(), now.present.end(), true);
  const std::optional<std::size_t> first =
      found == now.present.end() ? std::nullopt
                                 : std::optional<std::size_t>(found - now.present.begin());
  if (first == now.current) return {};
  if (!now.current) return {.kind = Decision::Kind::Switch, .host = first};
  // The Dock in use is being restarted on purpose: whatever the session shows now is a moment of
  // that restart.
  if (now.rearranging) return {};
  const bool currentPresent = *now.current < now.present.size() && now.present[*now.current];
  // A Dock earlier in the order came: it is taken, as it would have been at launch.
  if (first && (currentPresent || *first < *now.current))
    return {.kind = Decision::Kind::Switch, .host = first};
  // The Dock in use went. It gets a moment to come back before it is given up.
  const std::chrono::milliseconds away = now.currentAwayFor.value_or(std::chrono::milliseconds(0));
  if (away < now.grace) return {.kind = Decision::Kind::Wait, .after = now.grace - away};
  return {.kind = Decision::Kind::Switch, .host = first};
}

}  // namespace kestrelle::DockChoice
