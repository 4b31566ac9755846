// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "panel/menu_cells.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "settings/line_presets.h"

namespace kestrelle::MenuRow {

// Lays out a row of swatches, decides which release of the mouse chooses one, and builds the cells
// for colour, thickness and height. Drawing and hit testing share cellRect(), so a swatch is hit
// where it is drawn. The cell that cellAt() finds is passed to ReleaseRule, which hands it back
// only when the release counts as a choice.
QSizeF rowSize(std::size_t cells, double inset, double cellWidth) {
  const double n = double(cells);
  // There is one gap fewer than cells, and the maximum keeps an empty row from subtracting one.
  // Nine cells at the default sizes are 28 + 234 + 24 = 286 wide.
  return QSizeF(2 * inset + n * cellWidth + std::max(n - 1, 0.0) * gap, rowHeight);
}

QRectF cellRect(std::size_t index, double inset, double cellWidth) {
  // Each step is a cell and a gap: at the defaults, index 2 starts at 14 + 2 * 29 = 72.
  return QRectF(inset + double(index) * (cellWidth + gap), 4, cellWidth, cellHeight);
}

std::optional<std::size_t> cellAt(QPointF point, std::size_t cells, double inset,
                                  double cellWidth) {
  for (std::size_t i = 0; i < cells; ++i) {
    if (cellRect(i, inset, cellWidth).contains(point)) return i;
  }
  return std::nullopt;
}

void ReleaseRule::shown(Qt::MouseButtons held, QPointF at) {
  opening_ = held;
  openedAt_ = at;
}

void ReleaseRule::pressed() {
  opening_ = Qt::NoButton;
}

std::optional<std::size_t> ReleaseRule::released(Qt::MouseButton button, QPointF at,
                                                 std::optional<std::size_t> cell,
                                                 double dragDistance) {
  // Read before the flag is cleared. The flag goes even when this release chooses nothing, so the
  // button's next release is judged as an ordinary one.
  const bool opening = opening_.testFlag(button);
  opening_.setFlag(button, false);
  if (!cell || (button != Qt::LeftButton && button != Qt::RightButton)) return std::nullopt;
  // The distance is the sum of both axes, so 3 across and 4 down count as 7. Reaching dragDistance
  // exactly is already a drag.
  if (opening && (at - openedAt_).manhattanLength() < dragDistance) return std::nullopt;
  return cell;
}

std::vector<Cell> colorCells(const QString& current, std::function<void(const QString&)> choose,
                             std::function<void()> custom) {
  // Empty when no preset matches; it then equals no index below, and the custom cell is selected
  // instead.
  const std::optional<std::size_t> match = LinePresets::presetIndex(current);
  std::vector<Cell> cells;
  const auto& presets = LinePresets::colors();
  for (std::size_t i = 0; i < presets.size(); ++i) {
    const QString hex = presets[i].hex;
    const QString name =
        QCoreApplication::translate("LinePresets", qUtf8Printable(presets[i].name));
    cells.push_back(
        {name, {}, match == i, Picture::circle(colorFromHex(hex).value_or(Rgba{})), [choose, hex] {
           choose(hex);
         }});
  }
  cells.push_back({QCoreApplication::translate("MenuRow", "Other color\u2026"),
                   {},
                   !match,
                   Picture::rainbow(),
                   custom});
  return cells;
}

std::vector<Cell> thicknessCells(double current, std::function<void(double)> choose) {
  std::vector<Cell> cells;
  // The tolerance absorbs rounding in a stored value. A current value near none of the presets
  // leaves every cell unselected.
  for (const double t : LinePresets::thicknesses()) {
    cells.push_back(
        {LinePresets::thicknessLabel(t),
         QCoreApplication::translate("MenuRow", "Thickness %1 points").arg(QLocale().toString(t)),
         std::fabs(t - current) < 0.01, Picture::bar(t), [choose, t] { choose(t); }});
  }
  return cells;
}

namespace {

// Short for a screen reader: the row is told first, the tooltip's whole sentence after.
QString heightName(double value) {
  if (std::fabs(value - 0.5) < 0.01) return QCoreApplication::translate("MenuRow", "Height half");
  if (std::fabs(value - 0.75) < 0.01)
    return QCoreApplication::translate("MenuRow", "Height three quarters");
  if (std::fabs(value - 1.0) < 0.01) return QCoreApplication::translate("MenuRow", "Height full");
  // Rounded, not truncated: 0.29 * 100 falls just under 29 in floating point and would otherwise
  // read as 28.
  return QCoreApplication::translate("MenuRow", "Height %1 percent")
      .arg(QLocale().toString(qRound(value * 100)));
}

}  // namespace

std::vector<Cell> heightCells(double current, std::function<void(double)> choose) {
  std::vector<Cell> cells;
  for (const LinePresets::NamedHeight& h : LinePresets::heights()) {
    const double value = h.value;
    // The action captures value by copy, as it runs long after the loop has ended.
    cells.push_back({QCoreApplication::translate("LinePresets", qUtf8Printable(h.name)),
                     heightName(value), std::fabs(value - current) < 0.01,
                     Picture::heightBar(value), [choose, value] { choose(value); }});
  }
  return cells;
}

}  // namespace kestrelle::MenuRow
