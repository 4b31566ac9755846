// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once
// Follows, as an X client, every map, unmap and frame change of the Dock's window and of
// kestrelle's line windows, each with the time this client received it.
#include <QByteArray>
#include <QRect>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

#include <poll.h>
#include <xcb/xcb.h>

namespace bench {

using Clock = std::chrono::steady_clock;

// What this client knows of one window, and when that last changed.
struct Seen {
  QByteArray name;
  bool mapped = false;
  QRect frame;
  Clock::time_point changed;
};

class Watcher {
 public:
  explicit Watcher(xcb_connection_t* c) : c_(c) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
  }

  // Reads events until `quiet` passes without a change to the Dock or a line, or `limit` ends.
  // `pump`, when given, runs between two looks at the X connection, which then waits at most 1 ms.
  void follow(std::chrono::milliseconds quiet, std::chrono::milliseconds limit,
              const std::function<void()>& pump = {}) {
    const Clock::time_point end = Clock::now() + limit;
    Clock::time_point lastChange = Clock::now();
    while (Clock::now() < end && Clock::now() - lastChange < quiet) {
      pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
      ::poll(&p, 1, pump ? 1 : 10);
      if (pump) pump();
      while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
        if (take(event)) lastChange = Clock::now();
        std::free(event);
      }
    }
  }

  std::vector<const Seen*> windows(bool lines) const {
    std::vector<const Seen*> out;
    for (const auto& [id, seen] : seen_) {
      const bool line = seen.name.startsWith("kestrelle-line ");
      if (lines ? line : seen.name == "Dock") out.push_back(&seen);
    }
    return out;
  }

 private:
  bool take(xcb_generic_event_t* event) {
    switch (event->response_type & 0x7f) {
      case XCB_MAP_NOTIFY: {
        const auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
        return update(e->window, true, geometry(e->window));
      }
      case XCB_UNMAP_NOTIFY: {
        const auto* e = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
        const auto it = seen_.find(e->window);
        return it != seen_.end() && update(e->window, false, it->second.frame);
      }
      case XCB_CONFIGURE_NOTIFY: {
        const auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
        const auto it = seen_.find(e->window);
        const bool mapped = it != seen_.end() && it->second.mapped;
        return update(e->window, mapped, QRect(e->x, e->y, e->width, e->height));
      }
      default:
        return false;
    }
  }

  bool update(xcb_window_t window, bool mapped, const QRect& frame) {
    auto it = seen_.find(window);
    if (it == seen_.end()) it = seen_.emplace(window, Seen{name(window)}).first;
    Seen& s = it->second;
    if (s.name != "Dock" && !s.name.startsWith("kestrelle-line ")) return false;
    if (s.mapped == mapped && s.frame == frame) return false;
    s.mapped = mapped;
    s.frame = frame;
    s.changed = Clock::now();
    return true;
  }

  QRect geometry(xcb_window_t window) {
    QRect r;
    if (auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr)) {
      r = QRect(g->x, g->y, g->width, g->height);
      std::free(g);
    }
    return r;
  }

  QByteArray name(xcb_window_t window) {
    QByteArray text;
    auto* reply = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 256), nullptr);
    if (reply) {
      text = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                        xcb_get_property_value_length(reply));
      std::free(reply);
    }
    return text;
  }

  xcb_connection_t* c_;
  std::map<xcb_window_t, Seen> seen_;
};

}  // namespace bench
