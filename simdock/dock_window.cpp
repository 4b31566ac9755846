#include "dock_window.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <cmath>

#include "settings/paths.h"

namespace kestrelle::simdock {
namespace {

const QColor kBackground(44, 44, 48);
const QColor kRim(78, 78, 84);

QColor tileColour(const QString& title) {
  // A stable colour per app, so the same app looks the same after every restart.
  const uint hash = qHash(title, 0x4b65u);
  return QColor::fromHsv(int(hash % 360), 150, 200);
}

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
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  // The dock type must be on the native window before it maps. Qt 6 applies the attribute only
  // to a window that exists (set earlier, it is silently dropped), so the window is created first.
  winId();
  setAttribute(Qt::WA_X11NetWmWindowTypeDock);
  setWindowTitle(QStringLiteral("Dock"));

  for (const DockEntry& entry : config_.entries) {
    QPixmap icon;
    if (entry.kind == DockEntry::Kind::App || entry.kind == DockEntry::Kind::Finder) {
      if (const std::optional<QString> path = macPathOf(entry)) {
        const QString bundle = Paths::simPath(*path);
        if (!bundle.isEmpty()) icon.load(bundle + "/Contents/Resources/icon.png");
      }
    }
    icons_.push_back(icon);
  }

  connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this] {
    watchPrimaryScreen();
    relayout();
  });
  watchPrimaryScreen();
  relayout();
}

void DockWindow::watchPrimaryScreen() {
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    connect(screen, &QScreen::geometryChanged, this, &DockWindow::relayout, Qt::UniqueConnection);
  }
}

void DockWindow::relayout() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect geometry = screen ? screen->geometry() : QRect();
  std::vector<double> lengths;
  for (const DockEntry& entry : config_.entries) lengths.push_back(entry.lengthInTiles());
  layout_ = layOut(lengths, config_.tileSize, config_.orientation, QSizeF(geometry.size()));

  const QRect outer = layout_.bounds.toAlignedRect();
  setGeometry(QRect(geometry.topLeft() + outer.topLeft(), outer.size()));
  const double radius =
      std::min(layout_.tileSize * 0.22, std::min(outer.width(), outer.height()) / 2.0);
  // Rounded corners by shape, so they show without a compositor as well. Only X11 has shapes.
  if (QGuiApplication::platformName() == QLatin1String("xcb"))
    setMask(QRegion(
        rounded(QRectF(0, 0, outer.width(), outer.height()), radius).toFillPolygon().toPolygon()));
  update();
  emit laidOut();
}

QPoint DockWindow::windowOrigin() const {
  return layout_.bounds.toAlignedRect().topLeft();
}

void DockWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), kBackground);
  const double radius = layout_.tileSize * 0.22;
  painter.setPen(QPen(kRim, 1));
  painter.drawPath(rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius));

  const QPointF origin = windowOrigin();
  const double t = layout_.tileSize;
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
  const QColor colour =
      entry.kind == DockEntry::Kind::Finder ? QColor(58, 140, 230) : tileColour(entry.title);
  QLinearGradient fill(icon.topLeft(), icon.bottomLeft());
  fill.setColorAt(0, colour.lighter(125));
  fill.setColorAt(1, colour.darker(115));
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawPath(rounded(icon, icon.width() * 0.225));

  const QString initial =
      entry.title.isEmpty() ? QStringLiteral("?") : entry.title.left(1).toUpper();
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(std::max(6, int(icon.height() * 0.55)));
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(icon, Qt::AlignCenter, initial);
}

void DockWindow::paintFolder(QPainter& painter, const QRectF& icon) const {
  const double w = icon.width();
  const QRectF tab(icon.left() + w * 0.06, icon.top() + w * 0.16, w * 0.4, w * 0.16);
  const QRectF body(icon.left() + w * 0.04, icon.top() + w * 0.24, w * 0.92, w * 0.62);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(74, 153, 222));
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
  if (horizontal) {
    const double half = frame.height() * 0.3;
    painter.drawLine(QPointF(c.x(), c.y() - half), QPointF(c.x(), c.y() + half));
  } else {
    const double half = frame.width() * 0.3;
    painter.drawLine(QPointF(c.x() - half, c.y()), QPointF(c.x() + half, c.y()));
  }
}

}  // namespace kestrelle::simdock
