// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QCoreApplication>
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
  // What a screen reader says of it, where the tooltip alone would not tell the row ("Thickness
  // 2 points"); the tooltip when empty.
  QString accessibleName;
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

// What a release over a row of swatches chooses. A menu opened by a press comes up under the
// pointer while that button is still held: the release of that same click, where it was
// pressed, chooses nothing. Dragged from there onto a swatch it chooses the swatch, and so does
// every release after a later press, wherever that press landed. Both buttons choose, as a menu
// opened by a right-click is chosen from with either.
class ReleaseRule {
 public:
  // The row came on screen while these buttons were held, the pointer at `at` (global).
  void shown(Qt::MouseButtons held, QPointF at);
  // A press anywhere in the window: the click that opened it is over.
  void pressed();
  // A release of `button` at `at` (global) over `cell`, none when no swatch is under the
  // pointer; `dragDistance` is how far the pointer must have gone to count as dragged.
  std::optional<std::size_t> released(Qt::MouseButton button, QPointF at,
                                      std::optional<std::size_t> cell, double dragDistance);

 private:
  Qt::MouseButtons opening_;  // held since before the row was shown, not yet released
  QPointF openedAt_;
};

// The eight colour presets and "Other color…"; the preset matching `current` is selected, or the
// last cell when none does.
std::vector<Cell> colorCells(const QString& current, std::function<void(const QString&)> choose,
                             std::function<void()> custom);
// A preset is selected when it lies within 0.01 of the current value.
std::vector<Cell> thicknessCells(double current, std::function<void(double)> choose);
std::vector<Cell> heightCells(double current, std::function<void(double)> choose);

}  // namespace MenuRow
}  // namespace kestrelle
