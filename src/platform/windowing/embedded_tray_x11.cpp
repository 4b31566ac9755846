// The system tray protocol over Qt's X connection: the tray selection's owner followed with
// XFixes, an icon window docked with the manager's opcode message.
#include <QGuiApplication>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include "platform/windowing/embedded_tray.h"
#include "platform/windowing/x11_connection.h"
#include "platform/windowing/x11_reply.h"

namespace kestrelle::windowing {
namespace {

// Kestrelle's windows live on the connection's first screen.
constexpr char kSelection[] = "_NET_SYSTEM_TRAY_S0";
constexpr uint32_t kRequestDock = 0;

xcb_window_t ownerOf(xcb_connection_t* c, xcb_atom_t selection) {
  const XReply<xcb_get_selection_owner_reply_t> reply(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
  return reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
}

// Whether the tray asks for icons with an alpha channel (_NET_SYSTEM_TRAY_VISUAL names a visual
// of depth 32), as GNOME Shell's and most composited trays do.
bool wantsAlpha(xcb_connection_t* c, xcb_window_t manager) {
  const xcb_atom_t property = atom(c, "_NET_SYSTEM_TRAY_VISUAL");
  const XReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      c, xcb_get_property(c, 0, manager, property, XCB_ATOM_VISUALID, 0, 1), nullptr));
  xcb_visualid_t visual = 0;
  if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4)
    std::memcpy(&visual, xcb_get_property_value(reply.get()), sizeof visual);
  xcb_screen_t* screen = firstScreen(c);
  if (!visual || !screen) return false;
  for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem;
       xcb_depth_next(&d)) {
    for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem;
         xcb_visualtype_next(&v))
      if (v.data->visual_id == visual) return d.data->depth == 32;
  }
  return false;
}

}  // namespace

EmbedTrayWatch::EmbedTrayWatch() {
  xcb_connection_t* c = x11Connection();
  xcb_screen_t* screen = c ? firstScreen(c) : nullptr;
  if (!screen) return;
  const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
  selection_ = atom(c, kSelection);
  if (!xfixes || !xfixes->present || !selection_) return;
  selectionEvent_ = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
  // Qt has asked for the extension's version on this connection already.
  xcb_xfixes_select_selection_input(c, screen->root, selection_,
                                    XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
  xcb_flush(c);
  qGuiApp->installNativeEventFilter(this);
  installed_ = true;
}

EmbedTrayWatch::~EmbedTrayWatch() {
  if (!installed_) return;
  if (qGuiApp) qGuiApp->removeNativeEventFilter(this);
  if (xcb_connection_t* c = x11Connection()) {
    if (xcb_screen_t* screen = firstScreen(c)) {
      xcb_xfixes_select_selection_input(c, screen->root, selection_, 0);
      xcb_flush(c);
    }
  }
}

quint32 EmbedTrayWatch::manager() const {
  xcb_connection_t* c = x11Connection();
  if (!c || !selection_) return 0;
  return ownerOf(c, selection_);
}

bool EmbedTrayWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != selectionEvent_) return false;
  const auto* notify = static_cast<xcb_xfixes_selection_notify_event_t*>(message);
  if (notify->selection == selection_) emit changed();
  return false;
}

EmbeddedTrayIcon::EmbeddedTrayIcon(QIcon icon, std::function<void()> clicked)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint),
      icon_(std::move(icon)),
      clicked_(std::move(clicked)) {
  // Qt's X11 platform gives a window of this name the visual the tray asks for
  // (_NET_SYSTEM_TRAY_VISUAL), as it does for its own tray icons: a tray composites an icon of
  // another visual as an opaque square.
  setObjectName(QStringLiteral("QSystemTrayIconSys"));
  setWindowTitle(QStringLiteral("Kestrelle"));
  setToolTip(QStringLiteral("Kestrelle"));
  setAttribute(Qt::WA_QuitOnClose, false);
  setAttribute(Qt::WA_AlwaysShowToolTips, true);
  // A tray sizes its icons itself; this is what GNOME's and most others start from, and no less
  // than the 16 points GNOME's bar gives a tray icon (32 pixels at its scale of two, where Qt
  // draws at two as well).
  resize(22, 22);
  setMinimumSize(16, 16);
}

EmbeddedTrayIcon::~EmbeddedTrayIcon() {
  if (qGuiApp) qGuiApp->removeNativeEventFilter(this);
}

bool EmbeddedTrayIcon::dock(quint32 manager) {
  xcb_connection_t* c = x11Connection();
  if (!c || !manager) return false;
  // The visual is chosen when the window is made: before it is.
  if (!testAttribute(Qt::WA_WState_Created))
    setAttribute(Qt::WA_TranslucentBackground, wantsAlpha(c, manager));
  const xcb_window_t window = xcb_window_t(winId());
  const xcb_atom_t opcode = atom(c, "_NET_SYSTEM_TRAY_OPCODE");
  if (!opcode) return false;
  // Qt marks every window it makes with _XEMBED_INFO (version 0, mapped), which the tray reads.
  xcb_client_message_event_t request{};
  request.response_type = XCB_CLIENT_MESSAGE;
  request.format = 32;
  request.window = manager;
  request.type = opcode;
  request.data.data32[0] = XCB_CURRENT_TIME;
  request.data.data32[1] = kRequestDock;
  request.data.data32[2] = window;
  xcb_send_event(c, 0, manager, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&request));
  qGuiApp->installNativeEventFilter(this);
  docked_ = true;
  show();
  xcb_flush(c);
  return true;
}

QRect EmbeddedTrayIcon::globalGeometry() const {
  xcb_connection_t* c = x11Connection();
  xcb_screen_t* screen = c ? firstScreen(c) : nullptr;
  if (!screen || !docked_ || !isVisible()) return {};
  const XReply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, xcb_window_t(winId()), screen->root, 0, 0), nullptr));
  if (!at) return {};
  const QPoint pixels(at->dst_x, at->dst_y);
  // The server's pixels in Qt's points, as Qt places its own windows.
  const qreal ratio = devicePixelRatioF();
  return QRect(QPoint(qRound(pixels.x() / ratio), qRound(pixels.y() / ratio)), size());
}

bool EmbeddedTrayIcon::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t" || !docked_) return false;
  const auto* event = static_cast<xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_REPARENT_NOTIFY) return false;
  const auto* reparent = static_cast<xcb_reparent_notify_event_t*>(message);
  xcb_connection_t* c = x11Connection();
  xcb_screen_t* screen = c ? firstScreen(c) : nullptr;
  if (!screen || reparent->window != xcb_window_t(winId()) || reparent->parent != screen->root)
    return false;
  // The tray went and the server handed our window back to the root, where it would show as a
  // stray square: it goes at once.
  docked_ = false;
  xcb_unmap_window(c, reparent->window);
  xcb_flush(c);
  QMetaObject::invokeMethod(
      this, [this] { hide(); }, Qt::QueuedConnection);
  return false;
}

void EmbeddedTrayIcon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (testAttribute(Qt::WA_TranslucentBackground)) {
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  } else {
    // Without an alpha channel the corners would show black: a neutral dark plate, as the
    // picture's own.
    p.fillRect(rect(), QColor(46, 46, 46));
  }
  const int side = std::min(width(), height());
  icon_.paint(&p, QRect((width() - side) / 2, (height() - side) / 2, side, side));
}

void EmbeddedTrayIcon::mousePressEvent(QMouseEvent* event) {
  // A status item acts on the press, left or right, as a menu-bar item does.
  if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) clicked_();
}

}  // namespace kestrelle::windowing
