#include "platform/windowing/zone_button_grab.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtDebug>
#include <array>
#include <cstdlib>
#include <utility>

#include <xcb/xcb.h>

#include "overlay/zone_press.h"
#include "platform/windowing/x11_connection.h"

namespace kestrelle::windowing {
namespace {

constexpr std::array<xcb_button_t, 3> kButtons = {1, 2, 3};
// Alt with and without Caps Lock and Num Lock (Mod2 on every common keymap): a grab names its
// modifiers exactly, and the locks must not turn editing off.
constexpr std::array<uint16_t, 4> kModifiers = {
    XCB_MOD_MASK_1, XCB_MOD_MASK_1 | XCB_MOD_MASK_LOCK, XCB_MOD_MASK_1 | XCB_MOD_MASK_2,
    XCB_MOD_MASK_1 | XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK};
// The same with no modifier, while edit mode is held on without Alt.
constexpr std::array<uint16_t, 4> kNoModifier = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                                 XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK};

constexpr uint16_t kAnyButton = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 |
                                XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;

QPointF desktopPos(int16_t x, int16_t y) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return ZonePress::fromDevicePixels(QPointF(x, y), screen ? screen->devicePixelRatio() : 1.0);
}

}  // namespace

ZoneButtonGrab::ZoneButtonGrab(Handlers handlers, QObject* parent)
    : QObject(parent), handlers_(std::move(handlers)) {
  xcb_connection_t* c = x11Connection();
  const xcb_screen_t* screen = c ? firstScreen(c) : nullptr;
  if (!screen) return;
  root_ = screen->root;
  qGuiApp->installNativeEventFilter(this);
}

ZoneButtonGrab::~ZoneButtonGrab() {
  setEnabled(false);
  if (root_ && qGuiApp) qGuiApp->removeNativeEventFilter(this);
}

void ZoneButtonGrab::setEnabled(bool enabled, bool withoutAlt) {
  withoutAlt = enabled && withoutAlt;
  if ((enabled == enabled_ && withoutAlt == withoutAlt_) || !root_) return;
  xcb_connection_t* c = x11Connection();
  if (!c) return;
  // A press kept already goes on to its release: only the passive grabs end.
  auto ungrab = [&](const std::array<uint16_t, 4>& modifiers) {
    for (xcb_button_t button : kButtons) {
      for (uint16_t mods : modifiers) xcb_ungrab_button(c, button, root_, mods);
    }
  };
  // The root window's grab comes before any grab on the windows under it, the shell's stage
  // among them; the pointer stays frozen until the press is kept or given back.
  int refused = 0;
  auto grab = [&](const std::array<uint16_t, 4>& modifiers) {
    std::array<xcb_void_cookie_t, kButtons.size() * 4> cookies{};
    std::size_t n = 0;
    for (xcb_button_t button : kButtons) {
      for (uint16_t mods : modifiers) {
        cookies[n++] = xcb_grab_button_checked(
            c, 0, root_,
            XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                XCB_EVENT_MASK_POINTER_MOTION,
            XCB_GRAB_MODE_SYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, button, mods);
      }
    }
    for (xcb_void_cookie_t cookie : cookies) {
      if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
        ++refused;
        std::free(error);
      }
    }
  };
  if (enabled != enabled_) {
    if (enabled) {
      grab(kModifiers);
    } else {
      ungrab(kModifiers);
    }
  }
  if (withoutAlt != withoutAlt_) {
    if (withoutAlt) {
      grab(kNoModifier);
    } else {
      ungrab(kNoModifier);
    }
  }
  enabled_ = enabled;
  withoutAlt_ = withoutAlt;
  xcb_flush(c);
  // Another client holds that button with these modifiers on the root window: that click stays
  // its own. Said once, not at every Alt.
  static bool said = false;
  if (refused && !std::exchange(said, true))
    qWarning() << "clicks over the Dock: another program holds" << refused
               << "of Kestrelle's button grabs on the root window";
}

bool ZoneButtonGrab::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t" || !root_) return false;
  const auto* event = static_cast<xcb_generic_event_t*>(message);
  const quint8 type = event->response_type & 0x7f;
  // Only the grab sends core pointer events for the root window to this process.
  if (type == XCB_BUTTON_PRESS) {
    const auto* press = static_cast<xcb_button_press_event_t*>(message);
    if (press->event != root_) return false;
    xcb_connection_t* c = x11Connection();
    // Another button while a press is followed: the pointer is not frozen, and it is ours.
    if (holdingButton_ != 0 && (press->state & kAnyButton)) return true;
    const Take take =
        handlers_.pressed
            ? handlers_.pressed(press->detail, desktopPos(press->root_x, press->root_y))
            : Take::PassOn;
    holdingButton_ = take == Take::Follow ? press->detail : 0;
    // Kept: the pointer thaws and stays ours until the buttons go up (or a menu grabs it). Given
    // back: the press is delivered again past this grab, to the window under the pointer.
    xcb_allow_events(c, take == Take::PassOn ? XCB_ALLOW_REPLAY_POINTER : XCB_ALLOW_ASYNC_POINTER,
                     press->time);
    xcb_flush(c);
    return true;
  }
  if (type == XCB_MOTION_NOTIFY) {
    const auto* motion = static_cast<xcb_motion_notify_event_t*>(message);
    if (motion->event != root_) return false;
    if (holdingButton_ != 0 && handlers_.moved)
      handlers_.moved(desktopPos(motion->root_x, motion->root_y));
    return true;
  }
  if (type == XCB_BUTTON_RELEASE) {
    const auto* release = static_cast<xcb_button_release_event_t*>(message);
    if (release->event != root_) return false;
    if (holdingButton_ == 0 || release->detail != holdingButton_) return true;
    holdingButton_ = 0;
    if (handlers_.released)
      handlers_.released(release->detail, desktopPos(release->root_x, release->root_y));
    return true;
  }
  return false;
}

}  // namespace kestrelle::windowing
