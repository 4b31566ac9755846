// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/windowing/input_monitor.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include "platform/windowing/key_reach.h"
#include "platform/windowing/x11_connection.h"
#include "platform/windowing/x11_reply.h"

namespace kestrelle::windowing {

bool InputMonitor::hearsOptionEverywhere() {
  return keysHeardEverywhere(qEnvironmentVariable("XDG_SESSION_TYPE"),
                             qEnvironmentVariable("WAYLAND_DISPLAY"),
                             QGuiApplication::platformName());
}

InputMonitor::InputMonitor(std::function<void()> onChange, QObject* parent)
    : QObject(parent), onChange_(std::move(onChange)) {
  if (qGuiApp) qGuiApp->installEventFilter(this);

  xcb_connection_t* c = x11Connection();
  if (!c) return;
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_input_id);
  if (!ext || !ext->present) return;
  // The server refuses a version lower than one this connection asked for before, and Qt has
  // asked already: ask for the newest one Qt knows, which never lowers it.
  const XReply<xcb_input_xi_query_version_reply_t> version(
      xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 4), nullptr));
  const bool xi2 = version && version->major_version >= 2;
  if (!xi2) return;

  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (!screen) return;
  // All master devices, not device 0: a selection for all devices would replace Qt's own.
  struct {
    xcb_input_event_mask_t head;
    uint32_t mask;
  } selection = {{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                 XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                     XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS};
  xcb_input_xi_select_events(c, screen->root, 1, &selection.head);
  xcb_flush(c);

  opcode_ = ext->major_opcode;
  readModifierKeys();
  qGuiApp->installNativeEventFilter(this);
}

InputMonitor::~InputMonitor() {
  if (opcode_ && qGuiApp) qGuiApp->removeNativeEventFilter(this);
}

void InputMonitor::readModifierKeys() {
  // Only the keys bound to a modifier matter; typing elsewhere must not cost a round trip.
  modifierKeys_.clear();
  xcb_connection_t* c = x11Connection();
  if (!c) return;
  const XReply<xcb_get_modifier_mapping_reply_t> map(
      xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
  if (!map) return;
  const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map.get());
  const int count = xcb_get_modifier_mapping_keycodes_length(map.get());
  for (int i = 0; i < count; ++i) {
    if (codes[i]) modifierKeys_.insert(codes[i]);
  }
}

bool InputMonitor::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<xcb_generic_event_t*>(message);
  // The top bit marks an event sent by another client: 162 & 0x7f gives 34, a MappingNotify.
  const quint8 type = event->response_type & 0x7f;
  if (type == XCB_MAPPING_NOTIFY) {
    readModifierKeys();
    return false;
  }
  if (type != XCB_GE_GENERIC) return false;
  const auto* ge = static_cast<xcb_ge_generic_event_t*>(message);
  // Extensions share the generic event type, and event_type numbers have meaning only within one
  // extension, so the opcode is compared first.
  if (ge->extension != opcode_) return false;
  if (ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
    if (onPress_) onPress_();
    return false;
  }
  if (ge->event_type != XCB_INPUT_RAW_KEY_PRESS && ge->event_type != XCB_INPUT_RAW_KEY_RELEASE)
    return false;
  // Press and release share one layout, with the keycode in detail.
  const auto* raw = static_cast<xcb_input_raw_key_press_event_t*>(message);
  if (modifierKeys_.contains(raw->detail)) onChange_();
  return false;
}

bool InputMonitor::eventFilter(QObject*, QEvent* event) {
  // The local monitor: hands the event on unchanged.
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Alt || key == Qt::Key_Shift || key == Qt::Key_Control ||
        key == Qt::Key_Meta || key == Qt::Key_Super_L || key == Qt::Key_Super_R ||
        key == Qt::Key_AltGr)
      onChange_();
  }
  return false;
}

}  // namespace kestrelle::windowing
