// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLocale>
#include <cmath>
#include <limits>

#include "settings/line_settings.h"
#include "settings/paths.h"
#include "settings/prefs_store.h"
#include "temp_env.h"

using namespace kestrelle;

namespace {

// Used as input only: NaN is unequal to itself, so an EXPECT_EQ against it could never pass.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
const Rgba kWhite{1, 1, 1, 1};

// Raw access to the domain the settings types work on, for planting values they would not write
// themselves and for checking exactly what they stored.
PrefsDomain& store() {
  return Preferences::standard();
}

// An absent dictionary comes back as an empty map, so a test that must tell the two apart asks the
// store directly.
QVariantMap storedStyles() {
  return store().dictionaryForKey(LineStyles::key).value_or(QVariantMap{});
}

}  // namespace

// ---- colour codes ----

TEST(ColorCode, ReadsOnlyEightDigitCodes) {
  struct Case {
    QString code;
    const char* expected;  // upper-case code read back, or null when the code must not read
  };
  // After blanks and one leading # are gone, exactly eight characters must remain, and a leading
  // sign takes one of those places: +ABCDEF1 has seven digits and reads as 0ABCDEF1. Minus is
  // accepted for zero alone, so -0000000 reads and -0000001 does not.
  const Case cases[] = {
      {"#FF3B30FF", "#FF3B30FF"},
      {"#ff3b30ff", "#FF3B30FF"},
      {" \t#ff3b30ff\t ", "#FF3B30FF"},
      {QString::fromUtf8("\u00A0#FF3B30FF\u2003"), "#FF3B30FF"},  // other space separators
      {"FF3B30FF", "#FF3B30FF"},
      {"+ABCDEF1", "#0ABCDEF1"},
      {"#+abcdef1", "#0ABCDEF1"},
      {"-0000000", "#00000000"},
      {"#ff3b30ff\n", nullptr},  // line breaks are not trimmed
      {"\r\n#ff3b30ff", nullptr},
      {"##FF3B30F", nullptr},
      {"#FF3B30", nullptr},  // six digits
      {"#FFF", nullptr},
      {"#FF3B30FF0", nullptr},
      {"#FF3B30 FF", nullptr},
      {"-0000001", nullptr},
      {"+-000000", nullptr},
      {"#FF3B30F+", nullptr},
      {"0x3B30FF", nullptr},
      {"#FF3B3GFF", nullptr},
      {QString::fromUtf8("#FF3B30F\uFF10"), nullptr},  // a full-width zero is not a digit
      {"red", nullptr},
      {"#", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<Rgba> color = colorFromHex(c.code);
    if (c.expected) {
      // An assertion that ends the test, because the next line dereferences the colour.
      ASSERT_TRUE(color) << c.code.toStdString();
      EXPECT_EQ(hexRGBA(*color), QString::fromLatin1(c.expected)) << c.code.toStdString();
    } else {
      EXPECT_FALSE(color) << c.code.toStdString();
    }
  }
}

TEST(ColorCode, ComponentsAreBytesOver255InRgbaOrder) {
  const std::optional<Rgba> c = colorFromHex("+ABCDEF1");
  ASSERT_TRUE(c);
  // The comparison is exact, so reading has to yield the same doubles as a division by 255.0; a
  // rounded reciprocal could differ in the last bit.
  EXPECT_EQ(*c, (Rgba{0x0A / 255.0, 0xBC / 255.0, 0xDE / 255.0, 0xF1 / 255.0}));
}

TEST(ColorCode, WritingRoundsHalvesAwayFromZeroAndClamps) {
  EXPECT_EQ(hexRGBA({1.0, 0.5, 0.0, 1.0}), "#FF8000FF");  // 127.5 -> 128
  // Values outside 0 to 1 are clamped to 00 or FF. In the last two components 0.4999 rounds down
  // to 00 and 0.5 rounds up to 01.
  EXPECT_EQ(hexRGBA({1.2, -0.1, 0.4999 / 255, 0.5 / 255}), "#FF000001");
  // NaN has no nearest byte and is written as 00, whereas the infinities clamp to the end on their
  // side.
  EXPECT_EQ(hexRGBA({kNaN, kInf, -kInf, 1.0}), "#00FF00FF");
}

TEST(ColorCode, EveryCodeReadsBackToItself) {
  // Each component runs through all 256 byte values, since subtraction from 255, the XOR and the
  // odd factor 7 modulo 256 all map bytes one to one. For i = 1 the code is #01FE5b07, which also
  // mixes the letter cases.
  for (int i = 0; i < 256; ++i) {
    const QString code =
        QString::asprintf("#%02x%02X%02x%02X", i, 255 - i, i ^ 0x5A, (i * 7) & 255);
    const std::optional<Rgba> color = colorFromHex(code);
    ASSERT_TRUE(color) << code.toStdString();
    EXPECT_EQ(hexRGBA(*color), code.toUpper());
  }
}

// ---- numbers in signatures ----

TEST(FormatNumber, ShortestRoundTripWithFractionalPart) {
  // A whole number gets .0 and negative zero keeps its sign, but exponent forms are left without a
  // fraction. The sum 0.1 + 0.2 needs all 17 digits, as anything shorter reads back as another
  // double.
  const std::pair<double, const char*> cases[] = {
      {1.0, "1.0"},       {0.5, "0.5"},    {2.26, "2.26"},  {100, "100.0"},
      {0.0, "0.0"},       {-0.0, "-0.0"},  {-3, "-3.0"},    {0.1 + 0.2, "0.30000000000000004"},
      {0.0001, "0.0001"}, {1e-7, "1e-07"}, {1e21, "1e+21"}, {kNaN, "nan"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(formatNumber(value), text) << text;
}

TEST(FormatNumber, ReadsBackExactlyAndIgnoresTheLocale) {
  const QLocale before;
  // German writes a decimal comma, so text made with the default locale would show up here as
  // 0,333 and so on.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // The values include the double just above 46, the smallest subnormal and the largest finite
  // number, where too few digits or a lost exponent would change the value read back.
  for (double v : {1.0 / 3, 2.0 / 3, 46.000000000000007, 1e300, 5e-324, 123456789.125,
                   std::numeric_limits<double>::max(), -std::numeric_limits<double>::min()}) {
    const QString text = formatNumber(v);
    EXPECT_FALSE(text.contains(',')) << text.toStdString();
    bool ok = false;
    EXPECT_EQ(QLocale::c().toDouble(text, &ok), v) << text.toStdString();
    EXPECT_TRUE(ok) << text.toStdString();
  }
  // The default locale belongs to the whole process and would leak into later tests. The checks in
  // the loop are EXPECTs, so a failure there does not skip this line.
  QLocale::setDefault(before);
}

// ---- global settings ----

TEST(LineSettings, ThicknessAndHeightFallBackAndClamp) {
  TempEnv env;
  struct Case {
    QVariant stored;  // invalid: key missing
    double thickness;
    double height;
  };
  // Each stored value goes under both keys. Zero and below mean unset and give the default 1.0,
  // while a positive value is clamped: 0.2 becomes a thickness of 0.5 but stays a height of 0.2,
  // and 10.0 becomes 6.0 and 1.0. Integers count as numbers; text and booleans do not.
  const Case cases[] = {
      {QVariant(), 1.0, 1.0}, {0.0, 1.0, 1.0},          {-2.0, 1.0, 1.0},         {0.2, 0.5, 0.2},
      {10.0, 6.0, 1.0},       {2.5, 2.5, 1.0},          {0.05, 0.5, 0.05},        {1.5, 1.5, 1.0},
      {0.3, 0.5, 0.3},        {qlonglong(3), 3.0, 1.0}, {QString("3"), 1.0, 1.0}, {true, 1.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.toString().toStdString());
    if (c.stored.isValid()) {
      store().setObject(LineSettings::thicknessKey, c.stored);
      store().setObject(LineSettings::heightKey, c.stored);
    } else {
      // The store keeps what an earlier case wrote, so a missing key has to be made by removing
      // it.
      store().removeObject(LineSettings::thicknessKey);
      store().removeObject(LineSettings::heightKey);
    }
    EXPECT_EQ(LineSettings::thickness(), c.thickness);
    EXPECT_EQ(LineSettings::height(), c.height);
  }
  // A value that is not a number fails the "> 0" test.
  EXPECT_EQ(LineSettings::thicknessFrom(kNaN), 1.0);
  EXPECT_EQ(LineSettings::heightFrom(kNaN), 1.0);
  // Infinity passes the test for being above zero and is then clamped like any large value.
  EXPECT_EQ(LineSettings::thicknessFrom(kInf), 6.0);
}

TEST(LineSettings, ColourCodeIsUncheckedButColourFallsBackToWhite) {
  TempEnv env;
  EXPECT_EQ(LineSettings::colorHex(), "#FFFFFFFF");
  EXPECT_EQ(LineSettings::color(), kWhite);

  // Any string is returned as it was stored; only turning it into a colour checks it, so the two
  // calls disagree here.
  store().setObject(LineSettings::colorKey, QString("red"));
  EXPECT_EQ(LineSettings::colorHex(), "red");
  EXPECT_EQ(LineSettings::color(), kWhite);

  store().setObject(LineSettings::colorKey, QString("#FF3B30FF"));
  EXPECT_EQ(hexRGBA(LineSettings::color()), "#FF3B30FF");

  store().setObject(LineSettings::colorKey, 42.0);  // not a string: the default
  EXPECT_EQ(LineSettings::colorHex(), "#FFFFFFFF");
}

// ---- per-line styles ----

TEST(LineStyles, ReadsFieldsOfTheRightTypeOnly) {
  // Fields are judged one by one: for Weather the numeric colour and the textual thickness are
  // dropped, yet its integer height is kept and widened to 1.0.
  const StyleMap styles = LineStyles::fromStored(QVariantMap{
      {"/Applications/Mail.app", QVariantMap{{"color", "#FF3B30FF"}, {"thickness", 2.5}}},
      {"title:Weather", QVariantMap{{"color", 7.0}, {"thickness", "3"}, {"height", qlonglong(1)}}},
      {"title:", QVariantMap{{"other", "x"}}},
  });
  ASSERT_EQ(styles.size(), 3u);
  EXPECT_EQ(styles.at("/Applications/Mail.app"), (LineStyle{"#FF3B30FF", 2.5, std::nullopt}));
  EXPECT_EQ(styles.at("title:Weather"), (LineStyle{std::nullopt, std::nullopt, 1.0}));
  EXPECT_TRUE(styles.at("title:").isEmpty());  // kept, as an empty style
  EXPECT_TRUE(LineStyles::fromStored(std::nullopt).empty());
}

TEST(LineStyles, AForeignEntryIsSkippedOnReadAndEveryEntryIsKeptOnWrite) {
  TempEnv env;
  const QString mail = "/Applications/Mail.app", notes = "/Applications/Notes.app";
  // Notes mixes a good height with a thickness of the wrong type and an unknown field; the two
  // title entries are not dictionaries at all.
  const QVariantMap stored{
      {mail, QVariantMap{{"thickness", 5.0}}},
      {notes, QVariantMap{{"height", 0.5}, {"thickness", "thick"}, {"glow", true}}},
      {"title:Weather", QString("#FF3B30FF")},
      {"title:Clock", QVariantList{qlonglong(1)}},
  };
  store().setObject(LineStyles::key, stored);

  EXPECT_EQ(LineStyles::all(), (StyleMap{{mail, LineStyle{std::nullopt, 5.0, std::nullopt}},
                                         {notes, LineStyle{std::nullopt, std::nullopt, 0.5}}}));
  EXPECT_EQ(LineStyles::thickness(mail), 5.0);
  EXPECT_EQ(storedStyles(), stored) << "reading never repairs the value";

  // An edit of one line changes that line's fields alone: foreign entries, and fields of
  // another line that this program does not read, stay as they were.
  LineStyles::update(mail, [](LineStyle& s) { s.colorHex = "#00FF00FF"; });
  // Clearing the only field that reads leaves the entry in place, because the foreign thickness
  // and glow still need it.
  LineStyles::update(notes, [](LineStyle& s) { s.height.reset(); });
  QVariantMap expected = stored;
  expected[mail] = QVariantMap{{"thickness", 5.0}, {"color", "#00FF00FF"}};
  expected[notes] = QVariantMap{{"thickness", "thick"}, {"glow", true}};
  EXPECT_EQ(storedStyles(), expected);

  // A line's own fields go with it; a style set over a foreign entry replaces it.
  LineStyles::remove(mail);
  // A string has no fields to merge into, so the new dictionary holds the thickness alone.
  LineStyles::update("title:Weather", [](LineStyle& s) { s.thickness = 2.0; });
  expected.remove(mail);
  expected["title:Weather"] = QVariantMap{{"thickness", 2.0}};
  EXPECT_EQ(storedStyles(), expected);
}

TEST(LineSet, AForeignEntryIsSkippedOnReadAndKeptOnWrite) {
  TempEnv env;
  EXPECT_TRUE(LineSet::current().isEmpty());
  const QString mail = "/Applications/Mail.app", notes = "/Applications/Notes.app";
  store().setObject(kDefaultsKey, QVariantList{mail, qlonglong(7), notes, QVariantMap{{"k", 1.0}}});
  EXPECT_EQ(LineSet::current(), (QStringList{mail, notes}));

  // The given keys are written first, then the entries that are not strings, in their old order.
  // Mail is a string missing from the new list, so it goes, while the 7 and the dictionary stay.
  ASSERT_TRUE(LineSet::save({notes, "/Applications/Safari.app"}));
  EXPECT_EQ(store().objectForKey(kDefaultsKey),
            QVariant(QVariantList{notes, "/Applications/Safari.app", qlonglong(7),
                                  QVariantMap{{"k", 1.0}}}));
  EXPECT_EQ(LineSet::current(), (QStringList{notes, "/Applications/Safari.app"}));

  // A value that is not a list at all reads as no lines.
  EXPECT_TRUE(LineSet::fromStored(QVariant(QString(mail))).isEmpty());
  EXPECT_TRUE(LineSet::fromStored(QVariant()).isEmpty());
}

TEST(LineStyles, SaveWritesOnlyPresentFieldsAndDropsEmptyStyles) {
  TempEnv env;
  LineStyles::save({{"/A.app", LineStyle{std::nullopt, 3.0, std::nullopt}},
                    {"/B.app", LineStyle{}},
                    {"/C.app", LineStyle{"#00FF00FF", std::nullopt, 0.5}}});
  const QVariantMap stored = storedStyles();
  EXPECT_EQ(stored,
            (QVariantMap{{"/A.app", QVariantMap{{"thickness", 3.0}}},
                         {"/C.app", QVariantMap{{"color", "#00FF00FF"}, {"height", 0.5}}}}));
  // QVariant compares numbers across numeric types, so the equality above would also accept an
  // integer 3; the stored type needs its own check.
  EXPECT_EQ(stored["/A.app"].toMap()["thickness"].typeId(), QMetaType::Double);

  LineStyles::save({});
  const std::optional<QVariantMap> empty = store().dictionaryForKey(LineStyles::key);
  ASSERT_TRUE(empty);  // an empty dictionary, never a removed key
  EXPECT_TRUE(empty->isEmpty());
}

TEST(LineStyles, UpdateRemoveAndMove) {
  TempEnv env;
  const QString mail = "/Applications/Mail.app", notes = "/Applications/Notes.app";
  LineStyles::update(mail, [](LineStyle& s) { s.colorHex = "#FF3B30FF"; });
  // The second update starts from the stored style, so the colour set just before must still be
  // there beside the thickness.
  LineStyles::update(mail, [](LineStyle& s) { s.thickness = 4.0; });
  LineStyles::update(notes, [](LineStyle& s) { s.height = 0.5; });
  EXPECT_EQ(LineStyles::all().at(mail), (LineStyle{"#FF3B30FF", 4.0, std::nullopt}));

  // Clearing the last field removes the entry from the stored dictionary.
  LineStyles::update(notes, [](LineStyle& s) { s.height.reset(); });
  // Unlike an entry with foreign fields, this one has nothing left to keep.
  EXPECT_FALSE(storedStyles().contains(notes));
  EXPECT_TRUE(storedStyles().contains(mail));

  // Moving carries the style over and leaves nothing behind.
  LineStyles::move(mail, notes);
  EXPECT_EQ(LineStyles::all(), (StyleMap{{notes, LineStyle{"#FF3B30FF", 4.0, std::nullopt}}}));

  // Moving onto itself keeps the style.
  LineStyles::move(notes, notes);
  EXPECT_EQ(LineStyles::all().size(), 1u);

  // Moving from a key without a style deletes the destination's.
  LineStyles::move("/Applications/Nothing.app", notes);
  EXPECT_TRUE(LineStyles::all().empty());
  // The key itself stays, holding an empty dictionary, even when the last style is gone.
  EXPECT_TRUE(store().dictionaryForKey(LineStyles::key));

  LineStyles::update(mail, [](LineStyle& s) { s.height = 0.25; });
  LineStyles::update(notes, [](LineStyle& s) { s.height = 0.75; });
  LineStyles::remove(mail);
  // Removing a key that has no style does nothing and leaves the other entries alone.
  LineStyles::remove("/Applications/Unknown.app");
  EXPECT_EQ(LineStyles::all(), (StyleMap{{notes, LineStyle{std::nullopt, std::nullopt, 0.75}}}));
}

TEST(LineStyles, LookupsFallBackFieldByField) {
  TempEnv env;
  // None of the three equals its built-in default (white, 1.0, 1.0), so a lookup that skipped the
  // global setting would show.
  store().setObject(LineSettings::colorKey, QString("#0000FFFF"));
  store().setObject(LineSettings::thicknessKey, 2.0);
  store().setObject(LineSettings::heightKey, 0.4);
  LineStyles::save({
      {"zero", LineStyle{"#FF3B30", 0.0, 0.0}},  // six-digit colour does not read
      {"neg", LineStyle{std::nullopt, -3.0, -1.0}},
      {"big", LineStyle{"#FF3B30FF", 10.0, 2.0}},
      {"fine", LineStyle{" #00ff00ff ", 0.7, 0.05}},
  });
  const Rgba blue{0, 0, 1, 1};
  // A per-line thickness of 0 or below is the thinnest line, not the global one; a per-line
  // height of 0 or below is the global height.
  EXPECT_EQ(LineStyles::thickness("zero"), 0.5);
  EXPECT_EQ(LineStyles::height("zero"), 0.4);
  EXPECT_EQ(LineStyles::color("zero"), blue);
  EXPECT_EQ(LineStyles::thickness("neg"), 0.5);
  EXPECT_EQ(LineStyles::height("neg"), 0.4);
  // The global limits apply to a line's own values too: 10.0 is cut to 6.0 and a height of 2.0 to
  // 1.0.
  EXPECT_EQ(LineStyles::thickness("big"), 6.0);
  EXPECT_EQ(LineStyles::height("big"), 1.0);
  EXPECT_EQ(hexRGBA(LineStyles::color("big")), "#FF3B30FF");
  // A height has no lower limit above zero, so 0.05 stands, and the blanks around the colour code
  // are trimmed.
  EXPECT_EQ(LineStyles::thickness("fine"), 0.7);
  EXPECT_EQ(LineStyles::height("fine"), 0.05);
  EXPECT_EQ(hexRGBA(LineStyles::color("fine")), "#00FF00FF");
  EXPECT_EQ(LineStyles::thickness("none"), 2.0);
  EXPECT_EQ(LineStyles::height("none"), 0.4);
  EXPECT_EQ(LineStyles::color("none"), blue);

  // NaN is neither above zero nor at or below it, so a thickness of NaN takes the fallback 2.0
  // rather than the 0.5 that zero gets.
  const LineStyle nan{std::nullopt, kNaN, kNaN};
  EXPECT_EQ(LineStyles::thicknessFor(&nan, 2.0), 2.0);
  EXPECT_EQ(LineStyles::heightFor(&nan, 0.4), 0.4);
}

TEST(LineStyles, LookupsSeeAnotherWritersChange) {
  TempEnv env;
  LineStyles::save({{"/A.app", LineStyle{std::nullopt, 3.0, std::nullopt}}});
  // This read comes before the outside change on purpose: it gives any cached decoding the chance
  // to go stale.
  EXPECT_EQ(LineStyles::thickness("/A.app"), 3.0);
  // The whole domain is read, changed and written back as a file, past the store, as another
  // process would do it.
  QVariantMap domain = env.readDomainFile(kBundleIdentifier).toMap();
  domain[LineStyles::key] = QVariantMap{{"/A.app", QVariantMap{{"thickness", 4.5}}}};
  env.writeDomainFile(kBundleIdentifier, domain);
  EXPECT_EQ(LineStyles::thickness("/A.app"), 4.5);
}

TEST(LineStyles, ManyEntriesAreDecodedOncePerChangeNotOncePerRead) {
  TempEnv env;
  QVariantMap styles;
  QVariantList lines;
  for (int i = 0; i < 20000; ++i) {
    const QString key = QString("/Applications/App%1.app").arg(i);
    styles.insert(key, QVariantMap{{"thickness", 2.0}});
    lines.append(key);
  }
  QVariantMap domain{{LineStyles::key, styles}, {kDefaultsKey, lines}};
  env.writeDomainFile(kBundleIdentifier, domain);
  const QString app7 = "/Applications/App7.app";
  EXPECT_EQ(LineStyles::thickness(app7), 2.0);  // the file is read once here

  // What every idle tick asks of the settings, a hundred times over.
  QElapsedTimer timer;
  timer.start();
  // Four of the five reads in a tick go to the styles, so decoding on each would handle 400 ×
  // 20000, or eight million, entries over the loop.
  for (int tick = 0; tick < 100; ++tick) {
    EXPECT_EQ(store().stringArrayForKey(kDefaultsKey)->size(), 20000);
    EXPECT_EQ(LineStyles::thickness(app7), 2.0);
    // The entry holds a thickness only, so height and colour take the path through the global
    // defaults.
    EXPECT_EQ(LineStyles::height(app7), 1.0);
    EXPECT_EQ(LineStyles::color(app7), kWhite);
    EXPECT_FALSE(LineStyles::signature().isEmpty());
  }
  // About a tenth of a second in a debug build; decoding on every read took half a minute. The
  // bound leaves room for sanitizers on a loaded machine.
  EXPECT_LT(timer.elapsed(), 5000);

  // Still the store's latest state: another writer's change is seen at once.
  const QString before = LineStyles::signature();
  // One style out of 20000 changes, from 2.0 to 4.0, and that alone has to alter the signature.
  styles.insert(app7, QVariantMap{{"thickness", 4.0}});
  domain.insert(LineStyles::key, styles);
  domain.insert(kDefaultsKey, QVariantList{app7});
  env.writeDomainFile(kBundleIdentifier, domain);
  EXPECT_EQ(LineStyles::thickness(app7), 4.0);
  EXPECT_EQ(store().stringArrayForKey(kDefaultsKey), QStringList{app7});
  EXPECT_NE(LineStyles::signature(), before);
}

TEST(LineStyles, SignatureListsEveryEntryInScalarOrder) {
  // An entry is its key, then colour, thickness and height, with a dash for an absent field and
  // semicolons between entries. The title entry is given first but listed last, since the slash
  // sorts before the letter t.
  EXPECT_EQ(LineStyles::signatureOf({
                {"title:", LineStyle{std::nullopt, 3.0, 0.5}},
                {"/Applications/Mail.app", LineStyle{"#FF3B30FF", std::nullopt, std::nullopt}},
            }),
            "/Applications/Mail.app=#FF3B30FF,-,-;title:=-,3.0,0.5");
  // Entries with an empty style are listed as well, and capitals come before small letters.
  EXPECT_EQ(LineStyles::signatureOf({{"b", LineStyle{}}, {"A", LineStyle{}}}), "A=-,-,-;b=-,-,-");
  EXPECT_EQ(LineStyles::signatureOf({}), "");

  // UTF-16 order would put the emoji (a surrogate pair) before U+FFFD; scalar order does not.
  const QString emoji = QString::fromUtf8("title:\U0001F600");
  // In UTF-16 the emoji begins with the unit D83D, which is below FFFD, although its scalar value
  // 1F600 is above it.
  const QString replacement = QString::fromUtf8("title:\uFFFD");
  EXPECT_EQ(LineStyles::signatureOf({{emoji, LineStyle{}}, {replacement, LineStyle{}}}),
            replacement + "=-,-,-;" + emoji + "=-,-,-");
}

TEST(LineStyles, SignatureChangesWithEveryField) {
  const StyleMap base{{"/A.app", LineStyle{"#FF3B30FF", 2.0, 0.5}}};
  const QString sig = LineStyles::signatureOf(base);
  // Each variant departs from the base in one respect: a colour digit, the thickness, the height,
  // a field gone absent, the key, or an extra entry with an empty style.
  const StyleMap variants[] = {
      {{"/A.app", LineStyle{"#FF3B30FE", 2.0, 0.5}}},
      {{"/A.app", LineStyle{"#FF3B30FF", 2.5, 0.5}}},
      {{"/A.app", LineStyle{"#FF3B30FF", 2.0, 0.75}}},
      {{"/A.app", LineStyle{std::nullopt, 2.0, 0.5}}},
      {{"/B.app", LineStyle{"#FF3B30FF", 2.0, 0.5}}},
      {{"/A.app", LineStyle{"#FF3B30FF", 2.0, 0.5}}, {"/B.app", LineStyle{}}},
  };
  for (const StyleMap& v : variants) EXPECT_NE(LineStyles::signatureOf(v), sig);
}
