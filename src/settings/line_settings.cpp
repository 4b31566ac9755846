// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "settings/line_settings.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "settings/prefs_store.h"
#include "settings/string_order.h"

namespace kestrelle {
namespace {

constexpr Rgba kWhite{1.0, 1.0, 1.0, 1.0};

bool isTrimmable(QChar c) {
  return c == u'\t' || c.category() == QChar::Separator_Space;
}

int hexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

int byteOf(double c) {
  // A component that is not a number carries no colour; treat it like one below range.
  if (!(c > 0)) return 0;
  return static_cast<int>(std::round(std::min(c, 1.0) * 255.0));
}

}  // namespace

std::optional<Rgba> colorFromHex(const QString& code) {
  qsizetype begin = 0;
  qsizetype end = code.size();
  while (begin < end && isTrimmable(code[begin])) ++begin;
  while (end > begin && isTrimmable(code[end - 1])) --end;
  if (begin < end && code[begin] == u'#') ++begin;
  if (end - begin != 8) return std::nullopt;

  const QStringView digits = QStringView(code).mid(begin, 8);
  std::uint32_t value = 0;
  bool negative = false;
  for (qsizetype i = 0; i < 8; ++i) {
    if (i == 0 && (digits[0] == u'+' || digits[0] == u'-')) {
      negative = digits[0] == u'-';
      continue;
    }
    const int d = hexDigit(digits[i]);
    if (d < 0) return std::nullopt;
    value = (value << 4) | static_cast<std::uint32_t>(d);
  }
  // An unsigned reading takes a minus sign only in front of zero.
  if (negative && value != 0) return std::nullopt;

  auto component = [value](int shift) { return double((value >> shift) & 0xFF) / 255.0; };
  return Rgba{component(24), component(16), component(8), component(0)};
}

QString hexRGBA(const Rgba& color) {
  return QString::asprintf("#%02X%02X%02X%02X", byteOf(color.r), byteOf(color.g), byteOf(color.b),
                           byteOf(color.a));
}

QString formatNumber(double value) {
  // Plain digits in the everyday range, exponent form outside it; to_chars never looks at the
  // locale, so a German desktop writes the same text.
  char buffer[64];
  const double magnitude = std::fabs(value);
  const bool fixed = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e16);
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value,
                    fixed ? std::chars_format::fixed : std::chars_format::scientific);
  QString text = QString::fromLatin1(buffer, result.ptr - buffer);
  if (fixed && std::isfinite(value) && !text.contains(u'.')) text += QLatin1String(".0");
  return text;
}

namespace LineSettings {

double thicknessFrom(double stored) {
  if (!(stored > 0)) return defaultThickness;
  return std::clamp(stored, minThickness, maxThickness);
}

double heightFrom(double stored) {
  if (!(stored > 0)) return defaultHeight;
  return std::min(stored, 1.0);
}

QString colorHex() {
  return Preferences::standard()
      .stringForKey(QString::fromLatin1(colorKey))
      .value_or(QString::fromLatin1(defaultColor));
}

Rgba color() {
  return colorFromHex(colorHex()).value_or(kWhite);
}

double thickness() {
  return thicknessFrom(Preferences::standard().doubleForKey(QString::fromLatin1(thicknessKey)));
}

double height() {
  return heightFrom(Preferences::standard().doubleForKey(QString::fromLatin1(heightKey)));
}

}  // namespace LineSettings

namespace LineStyles {

StyleMap fromStored(const std::optional<QVariantMap>& stored) {
  StyleMap styles;
  if (!stored) return styles;
  for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
    // An entry that is not a style is someone else's: skipped here, kept by save().
    if (it.value().typeId() != QMetaType::QVariantMap) continue;
    const QVariantMap fields = it.value().toMap();
    LineStyle style;
    const QVariant color = fields.value(QStringLiteral("color"));
    if (color.typeId() == QMetaType::QString) style.colorHex = color.toString();
    style.thickness = numberIn(fields.value(QStringLiteral("thickness")));
    style.height = numberIn(fields.value(QStringLiteral("height")));
    styles.emplace(it.key(), style);
  }
  return styles;
}

double heightFor(const LineStyle* style, double globalHeight) {
  if (style && style->height && *style->height > 0) return std::min(*style->height, 1.0);
  return globalHeight;
}

double thicknessFor(const LineStyle* style, double globalThickness) {
  // No "> 0" test: a stored 0 or below means the thinnest line, not the global one. Only a value
  // that is not a number counts as missing.
  if (style && style->thickness && !std::isnan(*style->thickness))
    return std::clamp(*style->thickness, LineSettings::minThickness, LineSettings::maxThickness);
  return globalThickness;
}

Rgba colorFor(const LineStyle* style, const Rgba& globalColor) {
  if (style && style->colorHex) {
    if (const std::optional<Rgba> own = colorFromHex(*style->colorHex)) return *own;
  }
  return globalColor;
}

namespace {

QString computeSignature(const StyleMap& styles) {
  std::vector<const StyleMap::value_type*> entries;
  entries.reserve(styles.size());
  for (const auto& entry : styles) entries.push_back(&entry);
  std::sort(entries.begin(), entries.end(),
            [](const auto* a, const auto* b) { return scalarLess(a->first, b->first); });

  auto number = [](const std::optional<double>& v) {
    return v ? formatNumber(*v) : QStringLiteral("-");
  };
  QStringList parts;
  parts.reserve(qsizetype(entries.size()));
  for (const auto* entry : entries) {
    const LineStyle& s = entry->second;
    parts.append(entry->first + u'=' + s.colorHex.value_or(QStringLiteral("-")) + u',' +
                 number(s.thickness) + u',' + number(s.height));
  }
  return parts.join(u';');
}

}  // namespace

QString signatureOf(const StyleMap& styles) {
  // The render asks on every tick, almost always for the styles it asked about last time.
  // Comparing costs far less than sorting in scalar order again.
  static std::optional<std::pair<StyleMap, QString>> last;
  if (!last || last->first != styles) last.emplace(styles, computeSignature(styles));
  return last->second;
}

namespace {

// The styles as decoded for one generation of the domain, with their signature once asked for.
struct Decoded {
  quint64 generation = 0;
  StyleMap styles;
  // The same entries by hash: lookups for every line on every tick cost one hash each.
  QHash<QString, const LineStyle*> byKey;
  std::optional<QString> signature;
};

Decoded& decoded() {
  static Decoded cache;
  PrefsDomain& prefs = Preferences::standard();
  if (const quint64 now = prefs.generation(); now != cache.generation) {
    cache.styles = fromStored(prefs.dictionaryForKey(QString::fromLatin1(key)));
    cache.byKey.clear();
    cache.byKey.reserve(qsizetype(cache.styles.size()));
    for (const auto& [itemKey, style] : cache.styles) cache.byKey.insert(itemKey, &style);
    cache.signature.reset();
    cache.generation = now;
  }
  return cache;
}

}  // namespace

const StyleMap& current() {
  return decoded().styles;
}

const QHash<QString, const LineStyle*>& byKey() {
  return decoded().byKey;
}

const LineStyle* styleFor(const QString& itemKey) {
  return byKey().value(itemKey, nullptr);
}

StyleMap all() {
  return current();
}

void save(const StyleMap& styles) {
  PrefsDomain& prefs = Preferences::standard();
  const QVariantMap before =
      prefs.dictionaryForKey(QString::fromLatin1(key)).value_or(QVariantMap{});
  QVariantMap stored;
  // Entries that are not styles are not ours to drop: they stay as they were.
  for (auto it = before.cbegin(); it != before.cend(); ++it) {
    if (it.value().typeId() != QMetaType::QVariantMap) stored.insert(it.key(), it.value());
  }
  for (const auto& [itemKey, style] : styles) {
    // Fields a style does not read, or holds in a type it cannot read, stay too; only what the
    // style read is set or dropped.
    QVariantMap fields = before.value(itemKey).toMap();
    auto apply = [&fields](const QString& name, const std::optional<QVariant>& value,
                           bool wasRead) {
      if (value) {
        fields.insert(name, *value);
      } else if (wasRead) {
        fields.remove(name);
      }
    };
    const QVariant oldColor = fields.value(QStringLiteral("color"));
    apply(QStringLiteral("color"),
          style.colorHex ? std::optional<QVariant>(*style.colorHex) : std::nullopt,
          oldColor.typeId() == QMetaType::QString);
    for (const auto& [name, value] : {std::pair{QStringLiteral("thickness"), style.thickness},
                                      std::pair{QStringLiteral("height"), style.height}}) {
      apply(name, value ? std::optional<QVariant>(*value) : std::nullopt,
            numberIn(fields.value(name)).has_value());
    }
    if (fields.isEmpty()) continue;
    stored.insert(itemKey, fields);
  }
  // Always written, even when empty: the key itself is never removed.
  prefs.setObject(QString::fromLatin1(key), stored);
}

void remove(const QString& itemKey) {
  StyleMap styles = all();
  styles.erase(itemKey);
  save(styles);
}

void move(const QString& from, const QString& to) {
  StyleMap styles = all();
  std::optional<LineStyle> moving;
  if (auto it = styles.find(from); it != styles.end()) {
    moving = it->second;
    styles.erase(it);
  }
  // The destination ends with exactly the source's style, or with none.
  if (moving) {
    styles[to] = *moving;
  } else {
    styles.erase(to);
  }
  save(styles);
}

double height(const QString& itemKey) {
  const double global = LineSettings::height();
  return heightFor(styleFor(itemKey), global);
}

double thickness(const QString& itemKey) {
  const double global = LineSettings::thickness();
  return thicknessFor(styleFor(itemKey), global);
}

Rgba color(const QString& itemKey) {
  const Rgba global = LineSettings::color();
  return colorFor(styleFor(itemKey), global);
}

QString signature() {
  Decoded& d = decoded();
  if (!d.signature) d.signature = computeSignature(d.styles);
  return *d.signature;
}

}  // namespace LineStyles

namespace LineSet {

QStringList fromStored(const QVariant& stored) {
  QStringList keys;
  if (stored.typeId() != QMetaType::QVariantList) return keys;
  for (const QVariant& entry : stored.toList()) {
    // An entry of another type is skipped, not taken for the whole set's damage.
    if (entry.typeId() == QMetaType::QString) keys.append(entry.toString());
  }
  return keys;
}

const QStringList& current() {
  // Read on every tick: decoded once per change of the domain.
  static quint64 generation = 0;
  static QStringList keys;
  PrefsDomain& prefs = Preferences::standard();
  if (const quint64 now = prefs.generation(); now != generation) {
    keys = fromStored(prefs.objectForKey(QString::fromLatin1(kDefaultsKey)));
    generation = now;
  }
  return keys;
}

bool save(const QStringList& keys) {
  PrefsDomain& prefs = Preferences::standard();
  const QVariant before = prefs.objectForKey(QString::fromLatin1(kDefaultsKey));
  QVariantList stored(keys.cbegin(), keys.cend());
  // Entries of other types are not lines, and not ours to drop: they follow the lines.
  if (before.typeId() == QMetaType::QVariantList) {
    for (const QVariant& entry : before.toList()) {
      if (entry.typeId() != QMetaType::QString) stored.append(entry);
    }
  }
  return prefs.setObject(QString::fromLatin1(kDefaultsKey), stored);
}

}  // namespace LineSet
}  // namespace kestrelle
