// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

// What the Dash-to-Dock benchmarks share: their figures, the machine's load beside them, and the
// dock read back to back until it keeps still (to tell the dock's own animation from Kestrelle's
// reaction).
#include <QCoreApplication>
#include <QRect>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/dashtodock/atspi_dock_client.h"
#include "window_watch.h"

namespace bench {

struct Figures {
  std::vector<double> all;
  double median() const {
    std::vector<double> s = all;
    std::sort(s.begin(), s.end());
    return s.size() % 2 ? s[s.size() / 2] : (s[s.size() / 2 - 1] + s[s.size() / 2]) / 2;
  }
  double min() const { return *std::min_element(all.begin(), all.end()); }
  double max() const { return *std::max_element(all.begin(), all.end()); }
};

inline double load() {
  double l[3] = {};
  return ::getloadavg(l, 3) < 0 ? -1 : l[0];
}

inline double msSince(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// The dock's buttons read again and again until `quiet` passes without a difference: when the
// last difference was read (the dock at rest), or nothing when no read succeeded.
inline std::optional<Clock::time_point> dockAtRest(kestrelle::Atspi::DockClient& client,
                                                   std::chrono::milliseconds quiet,
                                                   std::chrono::milliseconds limit) {
  using kestrelle::Atspi::DockClient;
  const Clock::time_point end = Clock::now() + limit;
  std::optional<std::vector<QRect>> last;
  std::optional<Clock::time_point> rest;
  Clock::time_point lastChange = Clock::now();
  while (Clock::now() < end && Clock::now() - lastChange < quiet) {
    std::optional<DockClient::ReadResult> result;
    client.startRead(1000, [&result](DockClient::ReadResult r) { result = std::move(r); });
    while (!result) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (result->kind != DockClient::ReadResult::Kind::Buttons) continue;
    std::vector<QRect> now;
    for (const DockClient::Button& b : result->buttons) now.push_back(b.extents);
    if (!last || *last != now) {
      last = now;
      rest = Clock::now();
      lastChange = *rest;
    }
  }
  return rest;
}

}  // namespace bench
