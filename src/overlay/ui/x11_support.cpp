/*
 * Talks to the X server over Qt's own xcb connection: it flushes requests, asks whether a
 * compositor runs, and watches the root window for newly mapped windows. Without an X connection
 * flush() does nothing, compositorRunning() answers true and the watcher stays uninstalled.
 */
#include "overlay/ui/x11_support.h"

#include <QApplication>
#include <QWidget>
#include <cstdlib>

#include <xcb/xcb.h>

namespace kestrelle::x11 {
namespace {

xcb_connection_t* connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_screen_t* firstScreen(xcb_connection_t* c) {
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  return it.rem ? it.data : nullptr;
}

bool isOurWindow(xcb_window_t window) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->internalWinId() == window) return true;
  }
  return false;
}

}  // namespace

void flush() {
  if (xcb_connection_t* c = connection()) xcb_flush(c);
}

bool compositorRunning() {
  xcb_connection_t* c = connection();
  if (!c) return true;
  // The atom is looked up once and kept, while the selection's owner is asked for on each call, as
  // a compositor can start or stop in between. Both questions wait for the server's reply.
  static xcb_atom_t atom = XCB_ATOM_NONE;
  if (atom == XCB_ATOM_NONE) {
    const char name[] = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof(name) - 1, name), nullptr);
    if (!reply) return false;
    atom = reply->atom;
    std::free(reply);
  }
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom), nullptr);
  const bool running = owner && owner->owner != XCB_WINDOW_NONE;
  std::free(owner);
  return running;
}

ForeignMapWatcher::ForeignMapWatcher(std::function<void()> onForeignMap)
    : onForeignMap_(std::move(onForeignMap)) {
  xcb_connection_t* c = connection();
  xcb_screen_t* screen = c ? firstScreen(c) : nullptr;
  if (!screen) return;
  // Add to whatever Qt already selected on the root window rather than replace it.
  xcb_get_window_attributes_reply_t* attrs =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, screen->root), nullptr);
  const uint32_t mask = (attrs ? attrs->your_event_mask : 0) | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  std::free(attrs);
  xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c);
  qGuiApp->installNativeEventFilter(this);
  installed_ = true;
}

ForeignMapWatcher::~ForeignMapWatcher() {
  // The application object may already be gone here, and then there is no filter list to leave.
  if (installed_ && qGuiApp) qGuiApp->removeNativeEventFilter(this);
}

bool ForeignMapWatcher::nativeEventFilter(const QByteArray& eventType, void* message,
                                          qintptr* result) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<xcb_generic_event_t*>(message);
  // The top bit marks events sent by a client rather than by the server: a map notify, 19, then
  // arrives as 147, and the mask turns it back into 19.
  if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY) return false;
  const auto* map = static_cast<xcb_map_notify_event_t*>(message);
  if (!isOurWindow(map->window)) onForeignMap_();
  // False lets Qt go on handling the event as usual.
  return false;
}

}  // namespace kestrelle::x11
