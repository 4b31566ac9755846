// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "dock_window.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <cmath>

#include "autohide.h"
#include "icons/app_icon.h"
#include "settings/paths.h"

namespace kestrelle::simdock {
namespace {

// Shows the Dock as one window along a screen edge and slides it off that edge when it hides
// itself. relayout() computes where the items stand while shown, and place() shifts a copy of that
// by the hidden fraction, announces the new frames and moves the window. Painting uses the shown
// layout alone, so a slide moves the window without laying anything out again. With autohide on, a
// polling timer watches the pointer, a single-shot delay holds back hiding, and a slide timer
// steps the hidden fraction and calls place().
const QColor kBackground(44, 44, 48);
const QColor kRim(78, 78, 84);

QPainterPath rounded(const QRectF& rect, double radius) {
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  return path;
}

}  // namespace

DockWindow::DockWindow(DockConfig config, QWidget* parent)
    : QWidget(parent), config_(std::move(config)) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // WA_ShowWithoutActivating covers only the moment of showing; the DoesNotAcceptFocus flag also
  // keeps later clicks from taking the focus away from another window.
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  // The dock type must be on the native window before it maps. Qt 6 applies the attribute only
  // to a window that exists (set earlier, it is silently dropped), so the window is created first.
  winId();
  setAttribute(Qt::WA_X11NetWmWindowTypeDock);
  setWindowTitle(QStringLiteral("Dock"));

  for (const DockEntry& entry : config_.entries) {
    QPixmap icon;
    if (entry.kind == DockEntry::Kind::App || entry.kind == DockEntry::Kind::Finder) {
      if (const std::optional<QString> path = macPathOf(entry)) icon = AppIcon::bundleIcon(*path);
    }
    // Pushed for spacers, folders and missing icons too, as a null pixmap: paintApp() looks icons
    // up by the entry's index.
    icons_.push_back(icon);
  }

  connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this] {
    // The new primary screen needs its own geometryChanged connection before the layout is taken
    // from it.
    watchPrimaryScreen();
    relayout();
  });
  watchPrimaryScreen();

  if (config_.autohide) {
    // Starts hidden, as the real Dock does; the pointer at the edge brings it in.
    hidden_ = 1;
    slideTimer_.setInterval(16);
    connect(&slideTimer_, &QTimer::timeout, this, &DockWindow::slideStep);
    hideDelay_.setSingleShot(true);
    hideDelay_.setInterval(AutoHide::hideDelayMs);
    // Single-shot, so one stay away from the Dock leads to one slide out; watchPointer() stops the
    // delay if the pointer comes back first.
    connect(&hideDelay_, &QTimer::timeout, this, [this] { slideTo(1); });
    pointerTimer_.setInterval(AutoHide::pollMs);
    connect(&pointerTimer_, &QTimer::timeout, this, &DockWindow::watchPointer);
    pointerTimer_.start();
  }
  // Comes after hidden_ is set, so an auto-hiding Dock gets its hidden position as its very first
  // geometry.
  relayout();
}

void DockWindow::watchPointer() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect g = screen->geometry();
  // Made relative to the primary screen's corner, because the frames and the edge test count from
  // there and not from the desktop's origin.
  const QPointF pointer = QPointF(QCursor::pos() - g.topLeft());
  const bool over = current_.bounds.contains(pointer);
  if (over || AutoHide::atEdge(pointer, config_.orientation, QSizeF(g.size()))) {
    hideDelay_.stop();
    // Both values are tested because at launch hidden_ is 1 while slideTarget_ is still 0; the
    // target alone would suggest that the Dock is already shown.
    if (slideTarget_ != 0 || hidden_ != 0) slideTo(0);
    return;
  }
  // A running delay is left alone. Restarting it at each poll would put off hiding for as long as
  // the polls come faster than the delay.
  if (slideTarget_ == 0 && !hideDelay_.isActive()) hideDelay_.start();
}

void DockWindow::slideTo(double target) {
  // Polls repeat the same request during a slide; without this return each one would restart the
  // clock and the slide would not get to its end.
  if (target == slideTarget_ && (slideTimer_.isActive() || hidden_ == target)) return;
  // Starts from the present fraction, so a slide reversed halfway turns round where it is instead
  // of jumping.
  slideFrom_ = hidden_;
  slideTarget_ = target;
  slideClock_.start();
  slideTimer_.start();
}

void DockWindow::slideStep() {
  // A partial slide takes its share of the full time.
  const double span = std::abs(slideTarget_ - slideFrom_);
  // Turning back at hidden_ 0.25 towards 0 gives a span of 0.25 and so a quarter of slideMs. A
  // span of 0 would divide by zero, so it counts as finished at once.
  const double t = span > 0 ? slideClock_.elapsed() / (AutoHide::slideMs * span) : 1.0;
  hidden_ = slideFrom_ + (slideTarget_ - slideFrom_) * AutoHide::ease(t);
  if (t >= 1) {
    // Lands on the exact target, since slideTo() and watchPointer() compare hidden_ with == and
    // !=.
    hidden_ = slideTarget_;
    slideTimer_.stop();
  }
  place();
}

void DockWindow::watchPrimaryScreen() {
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // UniqueConnection keeps a screen that becomes primary a second time from triggering two
    // layouts per change. It needs a member function pointer; a lambda would not do.
    connect(screen, &QScreen::geometryChanged, this, &DockWindow::relayout, Qt::UniqueConnection);
  }
}

void DockWindow::relayout() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect geometry = screen ? screen->geometry() : QRect();
  std::vector<double> lengths;
  // One length per entry, spacers included, so that frame i belongs to entry i.
  for (const DockEntry& entry : config_.entries) lengths.push_back(entry.lengthInTiles());
  layout_ = layOut(lengths, config_.tileSize, config_.orientation, QSizeF(geometry.size()));

  const QRect outer = layout_.bounds.toAlignedRect();
  // At tile size 48 the radius is 10.56; the second bound keeps it within half the shorter side of
  // a very small window.
  const double radius =
      std::min(layout_.tileSize * 0.22, std::min(outer.width(), outer.height()) / 2.0);
  // Rounded corners by shape, so they show without a compositor as well. Only X11 has shapes.
  if (QGuiApplication::platformName() == QLatin1String("xcb"))
    setMask(QRegion(
        rounded(QRectF(0, 0, outer.width(), outer.height()), radius).toFillPolygon().toPolygon()));
  update();
  place();
}

void DockWindow::place() {
  // Whole pixels, so the reported frames and the window move alike.
  const QPointF shift =
      QPointF(AutoHide::offset(hidden_, config_.orientation, layout_.bounds).toPoint());
  // Each step starts again from the shown layout, so rounded shifts do not add up over a slide.
  current_ = layout_;
  for (QRectF& frame : current_.frames) frame.translate(shift);
  current_.bounds = layout_.bounds.translated(shift);
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QPoint screenOrigin = screen ? screen->geometry().topLeft() : QPoint();
  // The window moves by whole pixels with the frames' own rounding, so items stay where they are
  // drawn.
  const QRect outer = layout_.bounds.toAlignedRect();
  // The accessibility tree first: whoever hears of the window's move and asks where the items are
  // must find the new frames, never the ones before the move.
  emit laidOut();
  // The layout counts from the primary screen's corner, so that screen's place on the desktop is
  // added. The size stays the same throughout a slide.
  setGeometry(QRect(screenOrigin + outer.topLeft() + shift.toPoint(), outer.size()));
}

QPoint DockWindow::windowOrigin() const {
  // Painting is relative to the window, which moves with the slide: the shown layout's origin.
  return layout_.bounds.toAlignedRect().topLeft();
}

void DockWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // WA_OpaquePaintEvent tells Qt not to clear the window first, so this fill has to cover all of
  // it.
  painter.fillRect(rect(), kBackground);
  const double radius = layout_.tileSize * 0.22;
  painter.setPen(QPen(kRim, 1));
  // Moved in by half a pixel, so the one-pixel rim falls on whole pixels and is not cut off at the
  // window's border.
  painter.drawPath(rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius));

  const QPointF origin = windowOrigin();
  const double t = layout_.tileSize;
  // Bounded by both sizes: layOut() returns no frames for a tile size that is not positive, even
  // when there are entries.
  for (std::size_t i = 0; i < config_.entries.size() && i < layout_.frames.size(); ++i) {
    const QRectF frame = layout_.frames[i].translated(-origin);
    const QRectF icon = iconRect(frame, t);
    switch (config_.entries[i].kind) {
      case DockEntry::Kind::Finder:
      case DockEntry::Kind::App:
        paintApp(painter, icon, i);
        break;
      case DockEntry::Kind::Folder:
        paintFolder(painter, icon);
        break;
      case DockEntry::Kind::Trash:
        paintTrash(painter, icon);
        break;
      case DockEntry::Kind::Separator:
        // Takes the frame rather than the icon square, because the line's length comes from the
        // Dock's full depth.
        paintSeparator(painter, frame);
        break;
      case DockEntry::Kind::Spacer:
      case DockEntry::Kind::SmallSpacer:
        break;
    }
  }
}

void DockWindow::paintApp(QPainter& painter, const QRectF& icon, std::size_t index) const {
  if (!icons_[index].isNull()) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(icon, icons_[index], QRectF(icons_[index].rect()));
    return;
  }
  const DockEntry& entry = config_.entries[index];
  // Without a bundle icon the tile is drawn from the title, with a flag that marks the Finder.
  AppIcon::paintTile(painter, icon, entry.title, entry.kind == DockEntry::Kind::Finder);
}

void DockWindow::paintFolder(QPainter& painter, const QRectF& icon) const {
  const double w = icon.width();
  const QRectF tab(icon.left() + w * 0.06, icon.top() + w * 0.16, w * 0.4, w * 0.16);
  const QRectF body(icon.left() + w * 0.04, icon.top() + w * 0.24, w * 0.92, w * 0.62);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(74, 153, 222));
  // The tab goes first: it reaches down to 0.32 of the width while the body starts at 0.24, so the
  // body covers its lower part.
  painter.drawPath(rounded(tab, w * 0.05));
  painter.setBrush(QColor(110, 182, 240));
  painter.drawPath(rounded(body, w * 0.07));
}

void DockWindow::paintTrash(QPainter& painter, const QRectF& icon) const {
  const double w = icon.width();
  const QRectF lid(icon.left() + w * 0.14, icon.top() + w * 0.1, w * 0.72, w * 0.1);
  QPainterPath can;
  can.moveTo(icon.left() + w * 0.2, icon.top() + w * 0.24);
  can.lineTo(icon.right() - w * 0.2, icon.top() + w * 0.24);
  // The bottom corners are inset by 0.26 against 0.2 at the top, which makes the can taper
  // downwards.
  can.lineTo(icon.right() - w * 0.26, icon.bottom() - w * 0.06);
  can.lineTo(icon.left() + w * 0.26, icon.bottom() - w * 0.06);
  can.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(205, 208, 214));
  painter.drawPath(rounded(lid, w * 0.04));
  painter.setBrush(QColor(178, 182, 190));
  painter.drawPath(can);
  painter.setPen(QPen(QColor(140, 144, 152), std::max(1.0, w * 0.03)));
  for (double f : {0.4, 0.5, 0.6}) {
    const double x = icon.left() + w * f;
    painter.drawLine(QPointF(x, icon.top() + w * 0.34), QPointF(x, icon.bottom() - w * 0.16));
  }
}

void DockWindow::paintSeparator(QPainter& painter, const QRectF& frame) const {
  painter.setPen(QPen(QColor(120, 120, 126), 1));
  const bool horizontal = config_.orientation == Orientation::Bottom;
  const QPointF c = frame.center();
  // The line runs across the Dock, so it is upright for a Dock at the bottom. It covers 0.6 of the
  // depth, about 35 of 58.9 at tile size 48.
  if (horizontal) {
    const double half = frame.height() * 0.3;
    painter.drawLine(QPointF(c.x(), c.y() - half), QPointF(c.x(), c.y() + half));
  } else {
    const double half = frame.width() * 0.3;
    painter.drawLine(QPointF(c.x() - half, c.y()), QPointF(c.x() + half, c.y()));
  }
}

}  // namespace kestrelle::simdock
