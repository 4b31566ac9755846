// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/windowing/button_grabber.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

#include <xcb/xcb.h>

#include "overlay/zone_grab.h"
#include "platform/windowing/x11_connection.h"
#include "platform/windowing/x11_reply.h"

namespace kestrelle::windowing::ButtonGrabber {
namespace {

using ZoneGrab::Take;
using ZoneGrab::Time;

constexpr std::array<xcb_button_t, 3> kButtons = {1, 2, 3};
// Alt with and without Caps Lock and Num Lock (Mod2 on every common keymap): a grab names its
// modifiers exactly, and the locks must not turn editing off.
constexpr std::array<uint16_t, 4> kAlt = {XCB_MOD_MASK_1, XCB_MOD_MASK_1 | XCB_MOD_MASK_LOCK,
                                          XCB_MOD_MASK_1 | XCB_MOD_MASK_2,
                                          XCB_MOD_MASK_1 | XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK};
// The same with no modifier, while edit mode is held on without Alt.
constexpr std::array<uint16_t, 4> kPlain = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                            XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK};
constexpr uint16_t kAnyButton = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 |
                                XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;
// An owner's line is a few hundred bytes; one that never ends is not the owner's.
constexpr std::size_t kMaxLine = 1 << 20;

Time steadyNow() {
  return std::chrono::duration_cast<Time>(std::chrono::steady_clock::now().time_since_epoch());
}

class Holder {
 public:
  Holder(xcb_connection_t* c, xcb_window_t root) : c_(c), root_(root) {}

  // Holds what the rules want now, and nothing else.
  void apply(Time now) {
    const ZoneGrab::Grabs want = rules.wanted(now);
    if (want.withAlt != held_.withAlt) set(kAlt, want.withAlt);
    if (want.plain != held_.plain) set(kPlain, want.plain);
    held_ = want;
  }

  void handle(const xcb_generic_event_t* event, Time now) {
    switch (event->response_type & 0x7f) {
      case XCB_BUTTON_PRESS:
        press(reinterpret_cast<const xcb_button_press_event_t*>(event), now);
        break;
      case XCB_MOTION_NOTIFY: {
        const auto* m = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
        if (m->event == root_ && following_ != 0)
          tell({ZoneGrab::Event::Kind::Move, 0, QPointF(m->root_x, m->root_y)});
        break;
      }
      case XCB_BUTTON_RELEASE: {
        const auto* r = reinterpret_cast<const xcb_button_release_event_t*>(event);
        if (r->event != root_ || following_ == 0 || r->detail != following_) break;
        following_ = 0;
        tell({ZoneGrab::Event::Kind::Release, r->detail, QPointF(r->root_x, r->root_y)});
        break;
      }
      default:
        break;
    }
  }

  ZoneGrab::Grabber rules;

 private:
  void set(const std::array<uint16_t, 4>& modifiers, bool on) {
    std::array<xcb_void_cookie_t, kButtons.size() * 4> cookies{};
    std::size_t n = 0;
    for (xcb_button_t button : kButtons) {
      for (uint16_t mods : modifiers) {
        // The root window's grab comes before any grab on the windows under it, the shell's
        // stage among them; the pointer stays frozen until the press is kept or replayed.
        cookies[n++] = on ? xcb_grab_button_checked(c_, 0, root_,
                                                    XCB_EVENT_MASK_BUTTON_PRESS |
                                                        XCB_EVENT_MASK_BUTTON_RELEASE |
                                                        XCB_EVENT_MASK_POINTER_MOTION,
                                                    XCB_GRAB_MODE_SYNC, XCB_GRAB_MODE_ASYNC,
                                                    XCB_NONE, XCB_NONE, button, mods)
                          : xcb_ungrab_button_checked(c_, button, root_, mods);
      }
    }
    int refused = 0;
    for (xcb_void_cookie_t cookie : cookies) {
      if (const XReply<xcb_generic_error_t> error(xcb_request_check(c_, cookie)); error) ++refused;
    }
    // Another client holds that button with these modifiers on the root window: that click
    // stays its own. Said once, not at every Alt.
    if (on && refused && !saidRefused_) {
      saidRefused_ = true;
      std::fprintf(stderr,
                   "kestrelle: clicks over the Dock: another program holds %d of the button "
                   "grabs on the root window\n",
                   refused);
    }
  }

  void press(const xcb_button_press_event_t* p, Time now) {
    if (p->event != root_) return;
    // Another button while a press is followed: it is ours. The pointer is not frozen then, but
    // a release that went astray must never leave it so: letting it go costs nothing.
    if (following_ != 0 && (p->state & kAnyButton)) {
      xcb_allow_events(c_, XCB_ALLOW_ASYNC_POINTER, p->time);
      xcb_flush(c_);
      return;
    }
    const bool alt = p->state & XCB_MOD_MASK_1;
    const Take take = rules.press(p->detail, QPointF(p->root_x, p->root_y), alt, now);
    // Kept: the pointer thaws and stays ours until the buttons go up. Replayed: the press is
    // delivered again past this grab, to the window under the pointer.
    xcb_allow_events(c_, take == Take::PassOn ? XCB_ALLOW_REPLAY_POINTER : XCB_ALLOW_ASYNC_POINTER,
                     p->time);
    if (take == Take::Menu) {
      // The owner's menu grabs the pointer next, which a grab of this connection would refuse.
      // The round trip makes sure the server let go before the owner hears of the press.
      xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
      XReply<xcb_get_input_focus_reply_t>(
          xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }
    xcb_flush(c_);
    following_ = take == Take::Follow ? p->detail : 0;
    if (take != Take::PassOn)
      tell({ZoneGrab::Event::Kind::Press, p->detail, QPointF(p->root_x, p->root_y), take});
  }

  // A stalled owner's pipe may be full: the event is dropped rather than this process blocked.
  static void tell(const ZoneGrab::Event& event) {
    const QByteArray line = ZoneGrab::encodeEvent(event) + '\n';
    const ssize_t n = ::write(STDOUT_FILENO, line.constData(), std::size_t(line.size()));
    (void)n;
  }

  xcb_connection_t* c_;
  xcb_window_t root_;
  ZoneGrab::Grabs held_;
  xcb_button_t following_ = 0;
  bool saidRefused_ = false;
};

// Reads what the owner sent; false once it closed its end (or it cannot be read).
bool readOwner(std::string& pending, Holder& holder) {
  std::array<char, 4096> chunk{};
  const ssize_t n = ::read(STDIN_FILENO, chunk.data(), chunk.size());
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  if (n == 0) return false;
  pending.append(chunk.data(), std::size_t(n));
  const Time now = steadyNow();
  std::size_t start = 0;
  for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::optional<ZoneGrab::OwnerMessage> m =
        ZoneGrab::decodeOwnerLine(QByteArrayView(pending.data() + start, qsizetype(end - start)));
    if (!m) continue;
    if (m->beat) {
      holder.rules.beat(now);
    } else {
      holder.rules.receive(m->snapshot, now);
    }
  }
  pending.erase(0, start);
  if (pending.size() > kMaxLine) pending.clear();
  return true;
}

}  // namespace

int run() {
  // A group of its own: a stop or an interrupt from the owner's terminal (Ctrl+Z stops the owner)
  // must not reach the process that keeps everybody's pointer going meanwhile.
  ::setsid();
  std::signal(SIGPIPE, SIG_IGN);
  ::fcntl(STDOUT_FILENO, F_SETFL, ::fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);

  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const xcb_screen_t* screen = xcb_connection_has_error(c) ? nullptr : firstScreen(c);
  if (!screen) {
    std::fprintf(stderr, "kestrelle: the button holder cannot reach the X server\n");
    xcb_disconnect(c);
    return 1;
  }
  Holder holder(c, screen->root);
  std::string pending;
  for (;;) {
    const Time now = steadyNow();
    holder.apply(now);
    while (const XReply<xcb_generic_event_t> event{xcb_poll_for_event(c)})
      holder.handle(event.get(), steadyNow());
    xcb_flush(c);
    if (xcb_connection_has_error(c)) break;
    const std::optional<Time> wake = holder.rules.nextChange(steadyNow());
    std::array<pollfd, 2> fds = {pollfd{STDIN_FILENO, POLLIN, 0},
                                 pollfd{xcb_get_file_descriptor(c), POLLIN, 0}};
    // Nothing held: no timeout at all, the owner's next line wakes us.
    if (::poll(fds.data(), fds.size(), wake ? int(wake->count()) + 1 : -1) < 0 && errno != EINTR)
      break;
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && !readOwner(pending, holder)) break;
  }
  // The server frees every grab of a connection that closes.
  xcb_disconnect(c);
  return 0;
}

}  // namespace kestrelle::windowing::ButtonGrabber
