#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "settings/line_settings.h"

// One row of swatches, as the line menu and the settings panel show them: the cells, their
// pictures and the row's geometry. Pure: the widget only draws what this describes and forwards
// clicks.
namespace kestrelle {

// What a swatch shows, drawn by the widget.
struct Picture {
  enum class Kind { Circle, Bar, HeightBar, Rainbow };
  Kind kind = Kind::Circle;
  Rgba color;        // Circle
  double value = 0;  // Bar: thickness in points; HeightBar: height fraction

  static Picture circle(const Rgba& c) { return {Kind::Circle, c, 0}; }
  static Picture bar(double thickness) { return {Kind::Bar, {}, thickness}; }
  static Picture heightBar(double fraction) { return {Kind::HeightBar, {}, fraction}; }
  static Picture rainbow() { return {Kind::Rainbow, {}, 0}; }
  bool operator==(const Picture&) const = default;
};

struct Cell {
  QString name;  // the tooltip while the pointer is over the swatch
  bool selected = false;
  Picture picture;
  std::function<void()> action;
};

namespace MenuRow {

inline constexpr double cellHeight = 26;
inline constexpr double gap = 3;
inline constexpr double rowHeight = 34;
inline constexpr double defaultInset = 14;
inline constexpr double defaultCellWidth = 26;

// In the row's own coordinates, y down: every cell 4 points from the top and the bottom.
QSizeF rowSize(std::size_t cells, double inset = defaultInset, double cellWidth = defaultCellWidth);
QRectF cellRect(std::size_t index, double inset = defaultInset,
                double cellWidth = defaultCellWidth);
// The cell under a point; none in the gaps between cells and in the margins.
std::optional<std::size_t> cellAt(QPointF point, std::size_t cells, double inset = defaultInset,
                                  double cellWidth = defaultCellWidth);

// The eight colour presets and "Other color…"; the preset matching `current` is selected, or the
// last cell when none does.
std::vector<Cell> colorCells(const QString& current, std::function<void(const QString&)> choose,
                             std::function<void()> custom);
// A preset is selected when it lies within 0.01 of the current value.
std::vector<Cell> thicknessCells(double current, std::function<void(double)> choose);
std::vector<Cell> heightCells(double current, std::function<void(double)> choose);

}  // namespace MenuRow
}  // namespace kestrelle
