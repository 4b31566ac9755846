#include "panel/ui/menu_row_view.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <cmath>

#include "gui/rgba_color.h"

namespace kestrelle {
namespace {

QColor withAlpha(QColor c, double alpha) {
  c.setAlphaF(static_cast<float>(alpha));
  return c;
}

}  // namespace

// One per window that holds swatch rows: whichever row, or the menu itself, takes the press and
// the release, they are told apart from the click that opened the window in one place. The
// release of a press on the menu outside the rows goes to the menu, which would take a release
// over a row for its own item; it is handed to the row under the pointer instead.
class SwatchClicks : public QObject {
 public:
  static SwatchClicks& of(QWidget* window) {
    for (QObject* child : window->children()) {
      if (auto* found = dynamic_cast<SwatchClicks*>(child)) return *found;
    }
    auto* made = new SwatchClicks(window);
    window->installEventFilter(made);
    return *made;
  }
  // The row of the window under a global position, if any.
  static MenuRowView* rowAt(QWidget* window, QPointF globalPos) {
    return qobject_cast<MenuRowView*>(window->childAt(window->mapFromGlobal(globalPos.toPoint())));
  }

  MenuRow::ReleaseRule rule;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window) return false;
    if (event->type() == QEvent::MouseButtonPress) {
      rule.pressed();
    } else if (event->type() == QEvent::MouseButtonRelease) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (MenuRowView* row = rowAt(window, mouse->globalPosition())) {
        row->releasedOver(mouse->button(), mouse->globalPosition());
        return true;
      }
      rule.released(mouse->button(), mouse->globalPosition(), std::nullopt,
                    QApplication::startDragDistance());
    }
    return false;
  }

 private:
  explicit SwatchClicks(QObject* parent) : QObject(parent) {}
};

MenuRowView::MenuRowView(std::vector<Cell> cells, double inset, double cellWidth, QWidget* parent)
    : QWidget(parent), cells_(std::move(cells)), inset_(inset), cellWidth_(cellWidth) {
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover);
  setFixedSize(sizeHint());
}

void MenuRowView::setCells(std::vector<Cell> cells) {
  const bool resized = cells.size() != cells_.size();
  cells_ = std::move(cells);
  if (hover_ && *hover_ >= cells_.size()) hover_.reset();
  if (resized) {
    setFixedSize(sizeHint());
    updateGeometry();
  }
  update();
}

QSize MenuRowView::sizeHint() const {
  return MenuRow::rowSize(cells_.size(), inset_, cellWidth_).toSize();
}

std::optional<std::size_t> MenuRowView::cellAt(QPointF point) const {
  return MenuRow::cellAt(point, cells_.size(), inset_, cellWidth_);
}

void MenuRowView::setHover(std::optional<std::size_t> cell) {
  if (cell == hover_) return;
  hover_ = cell;
  update();
}

void MenuRowView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor label = palette().color(QPalette::WindowText);
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    const QRectF r = MenuRow::cellRect(i, inset_, cellWidth_);
    if (hover_ == i) {
      p.setPen(Qt::NoPen);
      p.setBrush(withAlpha(label, 0.1));
      p.drawRoundedRect(r, 7, 7);
    }
    if (cells_[i].selected) {
      p.setPen(QPen(palette().color(QPalette::Highlight), 2));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 6.5, 6.5);
    }
    drawPicture(p, cells_[i].picture, r.adjusted(6, 6, -6, -6));
  }
}

void MenuRowView::drawPicture(QPainter& p, const Picture& picture, const QRectF& r) const {
  const QColor label = palette().color(QPalette::WindowText);
  switch (picture.kind) {
    case Picture::Kind::Circle:
      p.setPen(Qt::NoPen);
      p.setBrush(toQColor(picture.color));
      p.drawEllipse(r);
      // A hairline rim keeps a white swatch visible on a light menu.
      p.setPen(QPen(withAlpha(label, 0.25), 1));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(r);
      break;
    case Picture::Kind::Bar: {
      const double w = std::max(picture.value, 1.0);
      p.setPen(Qt::NoPen);
      p.setBrush(label);
      p.drawRoundedRect(QRectF(r.center().x() - w / 2, r.top(), w, r.height()), w / 2, w / 2);
      break;
    }
    case Picture::Kind::HeightBar: {
      p.setPen(QPen(withAlpha(label, 0.55), 1));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(QRectF(r.center().x() - 4, r.top() - 1, 8, r.height() + 2), 3, 3);
      const double h = (r.height() - 2) * picture.value;
      p.setPen(Qt::NoPen);
      p.setBrush(label);
      p.drawRoundedRect(QRectF(r.center().x() - 1.5, r.center().y() - h / 2, 3, h), 1.5, 1.5);
      break;
    }
    case Picture::Kind::Rainbow: {
      p.setPen(Qt::NoPen);
      const double radius = r.width() / 2;
      const QRectF circle(r.center().x() - radius, r.center().y() - radius, 2 * radius, 2 * radius);
      for (int i = 0; i < 24; ++i) {
        p.setBrush(QColor::fromHsvF(float(i) / 24.0f, 0.85f, 1.0f));
        // Angles in sixteenths of a degree; the extra half degree closes the seams.
        p.drawPie(circle, i * 15 * 16, int(15.5 * 16));
      }
      break;
    }
  }
}

void MenuRowView::mouseMoveEvent(QMouseEvent* event) {
  const std::optional<std::size_t> cell = cellAt(event->position());
  setHover(cell);
  const QString tip = cell ? cells_[*cell].name : QString();
  if (toolTip() != tip) {
    setToolTip(tip);
    if (tip.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(event->globalPosition().toPoint(), tip, this);
    }
  }
}

void MenuRowView::leaveEvent(QEvent*) {
  setHover(std::nullopt);
}

void MenuRowView::showEvent(QShowEvent*) {
  // A menu pops up from inside the press that opened it, with its button still held.
  SwatchClicks::of(window()).rule.shown(QGuiApplication::mouseButtons(), QCursor::pos());
}

void MenuRowView::mousePressEvent(QMouseEvent* event) {
  // Swallowed: a swatch acts on the release.
  SwatchClicks::of(window()).rule.pressed();
  event->accept();
}

void MenuRowView::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // The row that took the press gets the release wherever it happens; another row of the
  // window may be under the pointer.
  MenuRowView* over = rect().contains(event->position().toPoint())
                          ? this
                          : SwatchClicks::rowAt(window(), event->globalPosition());
  if (over) {
    over->releasedOver(event->button(), event->globalPosition());
  } else {
    SwatchClicks::of(window()).rule.released(event->button(), event->globalPosition(), std::nullopt,
                                             QApplication::startDragDistance());
  }
}

void MenuRowView::releasedOver(Qt::MouseButton button, QPointF globalPos) {
  const std::optional<std::size_t> cell = SwatchClicks::of(window()).rule.released(
      button, globalPos, cellAt(mapFromGlobal(globalPos)), QApplication::startDragDistance());
  if (!cell) return;
  // The action is copied first: closing the menu deletes this row.
  const std::function<void()> action = cells_[*cell].action;
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (auto* menu = qobject_cast<QMenu*>(w)) {
      // Every menu up to the top closes, as a choice in a submenu closes the whole menu.
      for (QWidget* m = menu; m; m = m->parentWidget())
        if (auto* up = qobject_cast<QMenu*>(m)) up->close();
      break;
    }
  }
  if (action) action();
}

}  // namespace kestrelle
