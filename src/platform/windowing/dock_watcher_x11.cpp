// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Following the Dock's window through the X server: found under any frame, its input shape, its
// map state and the stacking of its top-level window.
#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <optional>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include "dock/dock_input_region.h"
#include "overlay/stacking.h"
#include "platform/windowing/dock_watcher.h"
#include "platform/windowing/x11_connection.h"
#include "platform/windowing/x11_reply.h"

namespace kestrelle::windowing {
namespace {

bool isOurWindow(xcb_window_t window) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->internalWinId() == window) return true;
  }
  return false;
}

}  // namespace

DockWatcher::DockWatcher(DockWindowMatch match, std::function<void(bool)> onDockEvent)
    : match_(std::move(match)), onDockEvent_(std::move(onDockEvent)) {
  xcb_connection_t* c = x11Connection();
  xcb_screen_t* screen = c ? firstScreen(c) : nullptr;
  if (!screen) return;
  root_ = screen->root;
  // Add to whatever Qt already selected on the root window rather than replace it.
  const XReply<xcb_get_window_attributes_reply_t> attrs(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, screen->root), nullptr));
  const uint32_t mask = (attrs ? attrs->your_event_mask : 0) | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
  if (const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
      shape && shape->present)
    shapeEvent_ = shape->first_event;
  xcb_flush(c);
  qGuiApp->installNativeEventFilter(this);
  installed_ = true;
  coverCheck_.setSingleShot(true);
  coverCheck_.setInterval(0);
  QObject::connect(&coverCheck_, &QTimer::timeout, [this] { checkCover(); });
  findDock();
  checkCover();
}

DockWatcher::~DockWatcher() {
  if (installed_ && qGuiApp) qGuiApp->removeNativeEventFilter(this);
}

// A Dock that was mapped before we started is found among the root window's children, or below
// one of them where a window manager framed it, once.
void DockWatcher::findDock() {
  xcb_connection_t* c = x11Connection();
  if (!c || !root_) return;
  const XReply<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(c, xcb_query_tree(c, root_), nullptr));
  if (!tree) return;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  quint32 found = 0;
  // Top-most first: if two windows claim to be the Dock, the visible one wins.
  for (int i = count - 1; i >= 0 && !found; --i) found = findBelow(children[i], 3);
  if (found) adopt(found);
}

quint32 DockWatcher::findBelow(quint32 window, int depth) {
  xcb_connection_t* c = x11Connection();
  if (!c || isOurWindow(window)) return 0;
  const XReply<xcb_get_window_attributes_reply_t> attrs(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
  const bool viewable = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
  if (!viewable) return 0;
  if (isDock(window)) return window;
  if (depth <= 0) return 0;
  const XReply<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
  if (!tree) return 0;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  quint32 found = 0;
  for (int i = count - 1; i >= 0 && !found; --i) found = findBelow(children[i], depth - 1);
  return found;
}

void DockWatcher::adopt(quint32 window) {
  dock_ = window;
  // Selected before the frames are read, so that no move after the reads goes unheard.
  watchDock();
  clientFrame_ = QRect();
  if (const XReply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(
          x11Connection(), xcb_get_geometry(x11Connection(), window), nullptr));
      g)
    clientFrame_ = QRect(g->x, g->y, g->width, g->height);
  findTopLevel();
  checkCoverSoon();
}

void DockWatcher::lose() {
  dock_ = 0;
  top_ = 0;
  frame_ = QRect();
  coverer_ = 0;
  coverFrame_ = QRect();
  setState(false, false);
}

void DockWatcher::checkCoverSoon() {
  if (top_ && !coverCheck_.isActive()) coverCheck_.start();
}

// One look at the root's children above the Dock: where they stand, their frames and whether they
// show.
void DockWatcher::checkCover() {
  xcb_connection_t* c = x11Connection();
  quint32 coverer = 0;
  QRect coverFrame;
  std::vector<Stacking::Restack> restacks;
  if (c && top_) {
    if (const XReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, root_), nullptr));
        tree) {
      const xcb_window_t* children = xcb_query_tree_children(tree.get());
      const int count = xcb_query_tree_children_length(tree.get());
      const std::vector<Stacking::WindowId> bottomToTop(children, children + count);
      restacks = Stacking::restacksAbove(
          bottomToTop, top_, [](Stacking::WindowId w) { return isOurWindow(quint32(w)); });
      int i = 0;
      while (i < count && children[i] != top_) ++i;
      std::vector<xcb_window_t> windows;
      for (++i; i < count; ++i) {
        if (!isOurWindow(children[i])) windows.push_back(children[i]);
      }
      std::vector<xcb_get_window_attributes_cookie_t> attrCookies;
      std::vector<xcb_get_geometry_cookie_t> geometryCookies;
      for (xcb_window_t w : windows) {
        attrCookies.push_back(xcb_get_window_attributes(c, w));
        geometryCookies.push_back(xcb_get_geometry(c, w));
      }
      std::vector<Stacking::Above> above;
      for (std::size_t k = 0; k < windows.size(); ++k) {
        Stacking::Above a{windows[k], {}, false};
        if (const XReply<xcb_get_window_attributes_reply_t> attrs(
                xcb_get_window_attributes_reply(c, attrCookies[k], nullptr));
            attrs)
          a.shown = attrs->map_state == XCB_MAP_STATE_VIEWABLE &&
                    attrs->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
        if (const XReply<xcb_get_geometry_reply_t> g(
                xcb_get_geometry_reply(c, geometryCookies[k], nullptr));
            g)
          a.frame = QRect(g->x, g->y, g->width, g->height);
        above.push_back(a);
      }
      coverer = quint32(Stacking::coveringWindow(above, frame_));
      for (const Stacking::Above& a : above)
        if (a.window == coverer) coverFrame = a.frame;
    }
  }
  if (onRestacked_) {
    for (const Stacking::Restack& r : restacks) onRestacked_(r.window, r.sibling);
  }
  // A window that covers the Dock has a frame that holds it, never an empty one: the frame alone
  // tells whether the Dock is covered and what else is.
  coverer_ = coverer;
  if (coverFrame == coverFrame_) return;
  coverFrame_ = coverFrame;
  if (onStateChanged_) onStateChanged_();
}

bool DockWatcher::coversToo(quint64 window) const {
  xcb_connection_t* c = x11Connection();
  if (!c || !coverer_ || !window) return false;
  const XReply<xcb_get_geometry_reply_t> g(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_window_t(window)), nullptr));
  if (!g) return false;
  return coverFrame_.contains(QRect(g->x, g->y, g->width, g->height));
}

void DockWatcher::findTopLevel() {
  xcb_connection_t* c = x11Connection();
  std::vector<Stacking::WindowId> ancestry;
  for (xcb_window_t w = dock_; c && w != XCB_WINDOW_NONE && ancestry.size() < 16;) {
    ancestry.push_back(w);
    if (w == root_) break;
    const XReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
    w = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
  }
  if (ancestry.empty() || ancestry.back() != root_) ancestry.clear();
  top_ = quint32(Stacking::topLevel(ancestry));
  frame_ = QRect();
  if (!top_) return;
  // The top-level's configure events are taken from our own selection on it, never from the
  // root window's copies: Qt drops a configure event reported to a window when a later one to the
  // same window waits behind it, and the root hears every top-level's, our lines' among them, so
  // the last step of a slide went unheard whenever a line moved after it.
  if (top_ != dock_) {
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, top_, XCB_CW_EVENT_MASK, &mask);
  }
  if (const XReply<xcb_get_geometry_reply_t> g(
          xcb_get_geometry_reply(c, xcb_get_geometry(c, top_), nullptr));
      g)
    frame_ = QRect(g->x, g->y, g->width, g->height);
}

bool DockWatcher::isDock(quint32 window) {
  if (isOurWindow(window)) return false;
  xcb_connection_t* c = x11Connection();
  static const xcb_atom_t netName = atom(c, "_NET_WM_NAME");
  static const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
  static const xcb_atom_t type = atom(c, "_NET_WM_WINDOW_TYPE");
  static const xcb_atom_t dockType = atom(c, "_NET_WM_WINDOW_TYPE_DOCK");
  const xcb_get_property_cookie_t nameCookie = xcb_get_property(c, 0, window, netName, utf8, 0, 64);
  const xcb_get_property_cookie_t legacyCookie =
      xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64);
  const xcb_get_property_cookie_t typeCookie =
      xcb_get_property(c, 0, window, type, XCB_ATOM_ATOM, 0, 32);
  const xcb_get_property_cookie_t classCookie =
      xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64);

  auto text = [c](xcb_get_property_cookie_t cookie) {
    const XReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    QByteArray bytes;
    if (reply && reply->format == 8)
      bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                         xcb_get_property_value_length(reply.get()));
    return bytes;
  };
  const QByteArray name = text(nameCookie);
  const QByteArray legacy = text(legacyCookie);
  bool docked = false;
  if (const XReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, typeCookie, nullptr));
      reply) {
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int n = reply->format == 32 ? xcb_get_property_value_length(reply.get()) / 4 : 0;
    docked = std::find(atoms, atoms + n, dockType) != atoms + n;
  }
  // WM_CLASS holds the instance and the class, each ending in a NUL.
  const QList<QByteArray> classes = text(classCookie).split('\0');
  if (!docked) return false;
  if (!match_.title.isEmpty() && (name.isEmpty() ? legacy : name) != match_.title) return false;
  if (!match_.windowClass.isEmpty() && !classes.contains(match_.windowClass)) return false;
  return !match_.accepts || match_.accepts(window);
}

void DockWatcher::watchDock() {
  xcb_connection_t* c = x11Connection();
  if (!c || !dock_) return;
  // Our own selection on the Dock's window (each client has its own). Its map and configure
  // arrive through the root window's only while it is the root's child; inside a frame they
  // arrive here.
  const uint32_t mask =
      XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, dock_, XCB_CW_EVENT_MASK, &mask);
  if (shapeEvent_) xcb_shape_select_input(c, dock_, 1);
  readInputRegion();
}

// Once when the Dock is found and at every change of its input region: nothing is asked while
// the region stays as it is.
void DockWatcher::readInputRegion() {
  xcb_connection_t* c = x11Connection();
  if (!c || !dock_) return;
  const xcb_window_t window = dock_;
  const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(c, window);
  const xcb_query_pointer_cookie_t pointerCookie = xcb_query_pointer(c, window);
  std::optional<xcb_shape_get_rectangles_cookie_t> shapeCookie;
  if (shapeEvent_) shapeCookie = xcb_shape_get_rectangles(c, window, XCB_SHAPE_SK_INPUT);

  QSize size;
  if (const XReply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, geometryCookie, nullptr));
      g)
    size = QSize(g->width, g->height);
  std::vector<QRect> input;
  if (shapeCookie) {
    if (const XReply<xcb_shape_get_rectangles_reply_t> reply(
            xcb_shape_get_rectangles_reply(c, *shapeCookie, nullptr));
        reply) {
      const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply.get());
      const int n = xcb_shape_get_rectangles_rectangles_length(reply.get());
      for (int i = 0; i < n; ++i)
        input.emplace_back(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    }
  } else {
    input.emplace_back(QPoint(0, 0), size);
  }
  // The pointer as it is now: an Enter or Leave only tells of a crossing after this.
  bool over = pointerOver_;
  if (const XReply<xcb_query_pointer_reply_t> p(xcb_query_pointer_reply(c, pointerCookie, nullptr));
      p) {
    over = false;
    for (const QRect& r : input) over = over || (p->same_screen && r.contains(p->win_x, p->win_y));
  }
  setState(isHiddenStrip(size, input), over);
}

void DockWatcher::setState(bool hidden, bool pointerOver) {
  if (hidden == hidden_ && pointerOver == pointerOver_) return;
  hidden_ = hidden;
  pointerOver_ = pointerOver;
  if (onStateChanged_) onStateChanged_();
}

bool DockWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<xcb_generic_event_t*>(message);
  const uint8_t type = event->response_type & 0x7f;
  if (shapeEvent_ && type == shapeEvent_ + XCB_SHAPE_NOTIFY) {
    const auto* shape = static_cast<xcb_shape_notify_event_t*>(message);
    if (dock_ && shape->affected_window == dock_ && shape->shape_kind == XCB_SHAPE_SK_INPUT)
      readInputRegion();
    return false;
  }
  switch (type) {
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY: {
      const auto* crossing = static_cast<xcb_enter_notify_event_t*>(message);
      // A move into or out of a child of the Dock's window is no crossing of the Dock.
      if (!dock_ || crossing->event != dock_ || crossing->detail == XCB_NOTIFY_DETAIL_INFERIOR)
        break;
      setState(hidden_, type == XCB_ENTER_NOTIFY);
      break;
    }
    case XCB_MAP_NOTIFY: {
      const auto* map = static_cast<xcb_map_notify_event_t*>(message);
      if (map->event != root_) {
        // The Dock's window mapped again inside its frame.
        if (dock_ && map->window == dock_ && top_ != dock_) onDockEvent_(true);
        break;
      }
      if (dock_ && map->window == top_) {
        onDockEvent_(true);
        break;
      }
      if (!isOurWindow(map->window)) checkCoverSoon();
      // A window that is the Dock itself takes over (a restarted Dock); a frame is looked into
      // only while no Dock is known.
      quint32 found = 0;
      if (map->window != dock_ && !isOurWindow(map->window)) {
        if (isDock(map->window))
          found = map->window;
        else if (!dock_)
          found = findBelow(map->window, 3);
      }
      if (!found) break;
      adopt(found);
      onDockEvent_(true);
      break;
    }
    case XCB_CONFIGURE_NOTIFY: {
      const auto* configure = static_cast<xcb_configure_notify_event_t*>(message);
      const QRect frame(configure->x, configure->y, configure->width, configure->height);
      if (dock_ && configure->window == top_) {
        // Only the top-level's own copy counts (see findTopLevel), and not one a window manager
        // sent in root coordinates.
        if (configure->event != top_ || (event->response_type & 0x80)) break;
        const bool moved = frame != frame_;
        frame_ = frame;
        if (top_ == dock_) clientFrame_ = frame;
        if (moved) checkCoverSoon();
        onDockEvent_(moved);
        break;
      }
      if (configure->event != root_) {
        // The Dock's window moved or resized within its frame; the window manager's copies
        // (sent events) repeat what the frame's own event tells.
        if (!dock_ || configure->window != dock_ || top_ == dock_ || (event->response_type & 0x80))
          break;
        const bool moved = frame != clientFrame_;
        clientFrame_ = frame;
        if (moved) onDockEvent_(true);
        break;
      }
      // Qt passes on only the last of a burst of configure events reported to the root (it
      // compresses them by the window they are reported to), so this one, ours too, may stand for
      // others that never arrive: where the windows stand and what covers the Dock are read back
      // from the server once the burst is over.
      checkCoverSoon();
      break;
    }
    case XCB_REPARENT_NOTIFY: {
      // A window manager that starts after the Dock frames it; one that ends gives it back.
      const auto* reparent = static_cast<xcb_reparent_notify_event_t*>(message);
      if (!dock_ || reparent->window != dock_) break;
      findTopLevel();
      onDockEvent_(true);
      break;
    }
    case XCB_UNMAP_NOTIFY: {
      const auto* unmap = static_cast<xcb_unmap_notify_event_t*>(message);
      if (unmap->window == coverer_) checkCoverSoon();
      if (!dock_ || (unmap->window != dock_ && unmap->window != top_)) break;
      lose();
      break;
    }
    case XCB_DESTROY_NOTIFY: {
      const auto* destroy = static_cast<xcb_destroy_notify_event_t*>(message);
      if (destroy->window == coverer_) checkCoverSoon();
      if (!dock_ || (destroy->window != dock_ && destroy->window != top_)) break;
      lose();
      break;
    }
    default:
      break;
  }
  return false;
}

}  // namespace kestrelle::windowing
