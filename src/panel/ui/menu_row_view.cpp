// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "panel/ui/menu_row_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolTip>
#include <cmath>
#include <map>

#include "gui/rgba_color.h"

namespace kestrelle {
namespace {

QColor withAlpha(QColor c, double alpha) {
  c.setAlphaF(static_cast<float>(alpha));
  return c;
}

std::size_t selectedCell(const std::vector<Cell>& cells) {
  for (std::size_t i = 0; i < cells.size(); ++i)
    if (cells[i].selected) return i;
  return 0;
}

QString spokenName(const Cell& cell) {
  return cell.accessibleName.isEmpty() ? cell.name : cell.accessibleName;
}

// A swatch as a screen reader meets it: an item of the row's list, selected when it is the
// current choice, focused when the keyboard is on it, and pressed through its one action.
class CellAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  CellAccessible(MenuRowView* row, std::size_t index) : row_(row), index_(index) {}

  bool isValid() const override { return row_ && index_ < row_->cells().size(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return row_ ? row_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(row_);
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    const Cell& cell = row_->cells()[index_];
    if (t == QAccessible::Name) return spokenName(cell);
    if (t == QAccessible::Description && !cell.accessibleName.isEmpty()) return cell.name;
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect local = row_->cellFrame(index_).toAlignedRect();
    return QRect(row_->mapToGlobal(local.topLeft()), local.size());
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    s.selectable = true;
    s.focusable = true;
    s.selected = row_->cells()[index_].selected;
    s.focused = row_->hasFocus() && row_->current() == index_;
    s.invisible = !row_->isVisible();
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                             : nullptr;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (isValid() && name == pressAction()) row_->choose(index_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<MenuRowView> row_;
  std::size_t index_;
};

// The row: a list of its swatches, named after the row's own accessible name.
class RowAccessible : public QAccessibleWidget {
 public:
  explicit RowAccessible(MenuRowView* row) : QAccessibleWidget(row, QAccessible::List) {}
  MenuRowView* row() const { return static_cast<MenuRowView*>(widget()); }
  int childCount() const override { return int(row()->cells().size()); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    auto& ids = cellIds();
    const auto key = std::make_pair(static_cast<const void*>(row()), index);
    if (auto it = ids.find(key); it != ids.end()) {
      if (QAccessibleInterface* known = QAccessible::accessibleInterface(it->second)) return known;
    }
    auto* made = new CellAccessible(row(), std::size_t(index));
    ids[key] = QAccessible::registerAccessibleInterface(made);
    return made;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (int i = 0; i < childCount(); ++i)
      if (this->child(i) == child) return i;
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const QPointF at = row()->mapFromGlobal(QPointF(x, y));
    for (int i = 0; i < childCount(); ++i)
      if (row()->cellFrame(std::size_t(i)).contains(at)) return child(i);
    return nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    return row()->hasFocus() ? child(int(row()->current())) : nullptr;
  }

  // The cells' interfaces, one per row and index, dropped with their row.
  static std::map<std::pair<const void*, int>, QAccessible::Id>& cellIds() {
    static std::map<std::pair<const void*, int>, QAccessible::Id> ids;
    return ids;
  }
};

QAccessibleInterface* rowAccessible(const QString& className, QObject* object) {
  if (className == QLatin1String("kestrelle::MenuRowView") && object && object->isWidgetType())
    return new RowAccessible(static_cast<MenuRowView*>(object));
  return nullptr;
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
  setFocusPolicy(Qt::StrongFocus);
  setFixedSize(sizeHint());
  static const bool factory = [] {
    QAccessible::installFactory(rowAccessible);
    return true;
  }();
  (void)factory;
  current_ = selectedCell(cells_);
}

MenuRowView::~MenuRowView() {
  auto& ids = RowAccessible::cellIds();
  for (auto it = ids.begin(); it != ids.end();) {
    if (it->first.first == this) {
      QAccessible::deleteAccessibleInterface(it->second);
      it = ids.erase(it);
    } else {
      ++it;
    }
  }
}

void MenuRowView::setCells(std::vector<Cell> cells) {
  const bool resized = cells.size() != cells_.size();
  cells_ = std::move(cells);
  if (hover_ && *hover_ >= cells_.size()) hover_.reset();
  // Away from the keyboard the cursor rests on the choice; under it, it stays where it was.
  if (!hasFocus() || current_ >= cells_.size()) current_ = selectedCell(cells_);
  if (QAccessible::isActive()) {
    QAccessibleEvent changed(this, QAccessible::SelectionWithin);
    QAccessible::updateAccessibility(&changed);
  }
  if (resized) {
    setFixedSize(sizeHint());
    updateGeometry();
  }
  update();
}

QSize MenuRowView::sizeHint() const {
  return MenuRow::rowSize(cells_.size(), inset_, cellWidth_).toSize();
}

QRectF MenuRowView::cellFrame(std::size_t cell) const {
  return MenuRow::cellRect(cell, inset_, cellWidth_);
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
    if (hasFocus() && current_ == i) {
      QPen ring(palette().color(QPalette::Highlight), 1.5, Qt::DotLine);
      p.setPen(ring);
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(r.adjusted(-1.5, -1.5, 1.5, 1.5), 8, 8);
    }
  }
}

void MenuRowView::setCurrent(std::size_t cell) {
  if (cell >= cells_.size()) return;
  current_ = cell;
  update();
  if (hasFocus() && QAccessible::isActive()) {
    if (QAccessibleInterface* row = QAccessible::queryAccessibleInterface(this)) {
      if (QAccessibleInterface* child = row->child(int(cell))) {
        QAccessibleEvent focus(child, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
      }
    }
  }
}

void MenuRowView::keyPressEvent(QKeyEvent* event) {
  if (cells_.empty()) return QWidget::keyPressEvent(event);
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  switch (event->key()) {
    case Qt::Key_Left:
      setCurrent(rtl ? std::min(current_ + 1, cells_.size() - 1) : current_ ? current_ - 1 : 0);
      return;
    case Qt::Key_Right:
      setCurrent(rtl ? (current_ ? current_ - 1 : 0) : std::min(current_ + 1, cells_.size() - 1));
      return;
    case Qt::Key_Home:
      setCurrent(0);
      return;
    case Qt::Key_End:
      setCurrent(cells_.size() - 1);
      return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      choose(current_);
      return;
    default:
      // Up and Down, Tab and Escape belong to the window: a menu moves among its items with them.
      event->ignore();
  }
}

void MenuRowView::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  setCurrent(current_ < cells_.size() ? current_ : selectedCell(cells_));
}

void MenuRowView::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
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
  choose(*cell);
}

void MenuRowView::choose(std::size_t cell) {
  if (cell >= cells_.size()) return;
  // The keyboard goes on from the cell last chosen, however it was chosen.
  current_ = cell;
  // The action is copied first: closing the menu deletes this row.
  const std::function<void()> action = cells_[cell].action;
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
