// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <map>
#include <optional>

// The look of a line: the global settings and the per-line overrides, with their colour codes.
// Every read goes to the program's own preference domain and sees its latest state; the styles
// are decoded once per change of the domain, not once per read.
namespace kestrelle {

// A colour in sRGB, each component 0...1.
struct Rgba {
  double r = 1.0;
  double g = 1.0;
  double b = 1.0;
  double a = 1.0;
  bool operator==(const Rgba&) const = default;
};

// Reads a colour code ("#RRGGBBAA"); absent when it does not read.
std::optional<Rgba> colorFromHex(const QString& code);
// Writes a colour code, upper case, always nine characters.
QString hexRGBA(const Rgba& color);

// The shortest decimal text that reads back as the same double, always with a fractional part
// (1.0, 0.5, 2.26). Used in every signature.
QString formatNumber(double value);

inline constexpr char kDefaultsKey[] = "lineAfter";  // the stored line set

// The stored line set: the item keys after which a line stands.
namespace LineSet {
// The strings of a stored set, in order; entries of other types are skipped.
QStringList fromStored(const QVariant& stored);
// The stored set as read now; valid until the next read.
const QStringList& current();
// Stores the keys in this order, followed by the stored entries that are not strings, so that
// nothing this program cannot read is lost. False when the write failed.
bool save(const QStringList& keys);
}  // namespace LineSet

namespace LineSettings {
inline constexpr char colorKey[] = "lineColor";
inline constexpr char thicknessKey[] = "lineThickness";
inline constexpr char heightKey[] = "lineHeight";
inline constexpr char defaultColor[] = "#FFFFFFFF";
inline constexpr double defaultThickness = 1.0;
inline constexpr double minThickness = 0.5;
inline constexpr double maxThickness = 6.0;
inline constexpr double defaultHeight = 1.0;

// Pure rules over raw stored numbers (0 when missing).
double thicknessFrom(double stored);
double heightFrom(double stored);

QString colorHex();  // the stored code, unchecked; the default when missing
Rgba color();        // the global colour; opaque white when the code does not read
double thickness();
double height();
}  // namespace LineSettings

struct LineStyle {
  std::optional<QString> colorHex;
  std::optional<double> thickness;
  std::optional<double> height;

  bool isEmpty() const { return !colorHex && !thickness && !height; }
  bool operator==(const LineStyle&) const = default;
};

using StyleMap = std::map<QString, LineStyle>;

namespace LineStyles {
inline constexpr char key[] = "lineStyles";

// Pure halves, used by the render plan with values read once.
StyleMap fromStored(const std::optional<QVariantMap>& stored);
double heightFor(const LineStyle* style, double globalHeight);
double thicknessFor(const LineStyle* style, double globalThickness);
Rgba colorFor(const LineStyle* style, const Rgba& globalColor);
QString signatureOf(const StyleMap& styles);

StyleMap all();
// The same without a copy; valid until the next read of the styles.
const StyleMap& current();
// The same entries by hash, for a lookup per line on every tick; valid until the next read.
const QHash<QString, const LineStyle*>& byKey();
// The stored style of one line, or null; valid until the next read of the styles.
const LineStyle* styleFor(const QString& itemKey);
void save(const StyleMap& styles);
template <typename Edit>
void update(const QString& itemKey, Edit&& edit);
void remove(const QString& itemKey);
void move(const QString& from, const QString& to);
double height(const QString& itemKey);
double thickness(const QString& itemKey);
Rgba color(const QString& itemKey);
QString signature();

template <typename Edit>
void update(const QString& itemKey, Edit&& edit) {
  StyleMap styles = all();
  LineStyle style = styles.count(itemKey) ? styles[itemKey] : LineStyle{};
  edit(style);
  styles[itemKey] = style;
  save(styles);
}
}  // namespace LineStyles

}  // namespace kestrelle
