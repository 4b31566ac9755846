// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "panel/menu_cells.h"

namespace kestrelle {

// One row of swatches in a menu or the settings panel. It draws the cells, shows the hovered
// cell's name as a tooltip, and runs the action of the cell under the pointer on a release, as
// MenuRow::ReleaseRule decides: a menu opened by a press pops up under the pointer, and the
// release of that same click, where it was pressed, must not choose anything. From the keyboard
// it is one stop of the focus chain: the arrow keys move among the cells, Space or Return
// chooses; a screen reader hears each cell by its name and the chosen one as selected.
class MenuRowView : public QWidget {
  Q_OBJECT
 public:
  explicit MenuRowView(std::vector<Cell> cells, double inset = MenuRow::defaultInset,
                       double cellWidth = MenuRow::defaultCellWidth, QWidget* parent = nullptr);
  ~MenuRowView() override;

  const std::vector<Cell>& cells() const { return cells_; }
  void setCells(std::vector<Cell> cells);
  std::optional<std::size_t> hover() const { return hover_; }
  // The cell the keyboard is on.
  std::size_t current() const { return current_; }
  // A cell's frame in the row.
  QRectF cellFrame(std::size_t cell) const;
  // A cell's action, as a click or the keyboard chooses it.
  void choose(std::size_t cell);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  friend class SwatchClicks;
  // A release at this global position, over this row.
  void releasedOver(Qt::MouseButton button, QPointF globalPos);
  std::optional<std::size_t> cellAt(QPointF point) const;
  void setHover(std::optional<std::size_t> cell);
  void drawPicture(class QPainter& p, const Picture& picture, const QRectF& r) const;
  void setCurrent(std::size_t cell);

  std::vector<Cell> cells_;
  double inset_;
  double cellWidth_;
  std::optional<std::size_t> hover_;
  std::size_t current_ = 0;
};

}  // namespace kestrelle
