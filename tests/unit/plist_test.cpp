/*
 * Feeds XML and binary property lists to the parser, and values to the writer, to pin down which
 * are kept, flagged or refused. Input bytes come from small XML helpers or from BinaryPlist, which
 * can build structures a normal writer would not produce. Parsing has three outcomes: nothing, a
 * value that can be written back exactly, or a value together with a reason in `unwritable` why it
 * cannot. The round-trip tests go from bytes or a value through toXml and back through parse, then
 * compare types as well as values. Tests on real files work under a TempEnv of their own, so no
 * test depends on another having run.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTimeZone>
#include <future>
#include <limits>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "binary_plist.h"
#include "exact_variant.h"
#include "file_size_limit.h"
#include "settings/plist.h"
#include "temp_env.h"

using namespace kestrelle;

namespace {

// One value of each kind that must survive a round trip, nested containers included. The GUID is
// above the signed 32-bit maximum of 2147483647, and 3.0 would turn into an integer if only its
// text were looked at. The date is in whole seconds and UTC, as the writer refuses milliseconds.
// The bookmark starts with a zero byte, so its length is given; without it the array would end
// before the first byte.
QVariantMap tileWithEverything() {
  return QVariantMap{
      {"GUID", qlonglong(4063542786)},
      {"negative", qlonglong(-7)},
      {"real", 2.5},
      {"whole real", 3.0},
      {"flag", true},
      {"when", QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc())},
      {"bookmark", QByteArray("\x00\x01\xfe\xff", 4)},
      {"tile-data",
       QVariantMap{{"file-data", QVariantMap{{"_CFURLString", "file:///Applications/Mail.app/"},
                                             {"_CFURLStringType", qlonglong(15)}}},
                   {"empty list", QVariantList{}},
                   {"nested", QVariantList{QVariantMap{{"k", "v"}}, qlonglong(0)}}}},
      {"tile-type", "file-tile"}};
}

}  // namespace

TEST(PropertyList, XmlRoundTripKeepsTypesAndValues) {
  const QVariant original = QVariantList{tileWithEverything(), QVariantMap{}};
  const auto xml = plist::toXml(original);
  ASSERT_TRUE(xml);
  const auto back = plist::parse(*xml);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, original);
  const QVariantMap tile = back->toList().at(0).toMap();
  // The types are checked one by one because QVariant equality converts between number types: an
  // integer 3 would equal the 3.0 that was written.
  EXPECT_EQ(tile["GUID"].typeId(), QMetaType::LongLong);
  EXPECT_EQ(tile["negative"].toLongLong(), -7);
  EXPECT_EQ(tile["whole real"].typeId(), QMetaType::Double);
  EXPECT_EQ(tile["when"].typeId(), QMetaType::QDateTime);
  EXPECT_EQ(tile["bookmark"].typeId(), QMetaType::QByteArray);
}

TEST(PropertyList, BadInputIsRefusedNotGuessed) {
  // Nothing at all, plain text, XML cut inside a key, and a binary header with two bytes after it,
  // too short to hold the trailer the format ends with.
  for (const QByteArray& bytes : {QByteArray(), QByteArray("not a plist"),
                                  QByteArray("<?xml version=\"1.0\"?><plist><dict><key>a"),
                                  QByteArray("bplist00\x01\x02", 10)}) {
    EXPECT_FALSE(plist::parse(bytes)) << bytes.toStdString();
  }
  EXPECT_FALSE(plist::toXml(QVariant()));
  // An invalid value deep in the tree refuses the whole document; its key is not silently dropped.
  EXPECT_FALSE(plist::toXml(QVariantMap{{"bad", QVariant()}}));
}

// Two failures are tried on an existing file: a value that has no XML form, and a write that is
// cut short. After each one the old value 1 must still be readable.
TEST(PropertyList, AtomicWriteLeavesOldFileOnFailure) {
  TempEnv env;
  const QString path = env.root() + "/x.plist";
  ASSERT_TRUE(plist::writeFileAtomically(path, QVariantMap{{"a", qlonglong(1)}}));
  EXPECT_FALSE(plist::writeFileAtomically(path, QVariantMap{{"a", QVariant()}}));
  EXPECT_EQ(plist::readFile(path)->toMap()["a"].toLongLong(), 1);
  {
    // A full disk: the cut new file must not replace the whole old one.
    FileSizeLimit full(64);
    // The text of 1000 characters is far over the limit of 64. The limit object lives only in this
    // block, so it is gone before the file is read again.
    EXPECT_FALSE(plist::writeFileAtomically(path, QVariantMap{{"a", QString(1000, 'x')}}));
  }
  EXPECT_EQ(plist::readFile(path)->toMap()["a"].toLongLong(), 1);
}

namespace {

// The body goes in as it is, with no escaping, so that tests can pass broken UTF-8, NUL bytes or
// CDATA. Callers must escape & and < themselves where they want valid XML.
QByteArray xmlPlist(const QByteArray& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body +
         "</plist>\n";
}

// A depth of 2 gives two opening tags and then two closing ones; the innermost array is empty and
// counts as a level.
QByteArray nestedArrays(int depth) {
  return xmlPlist(QByteArray("<array>").repeated(depth) + QByteArray("</array>").repeated(depth));
}

// {"k": <value>} with the value given by the builder.
template <typename Value>
QByteArray binaryDict(Value&& value) {
  // Objects are numbered from 0 in the order they are added, and containers refer to them by
  // number. The key is object 0, the builder adds its value next and returns that number, and the
  // dictionary, added last, is passed on as the root.
  BinaryPlist b;
  const int key = b.ascii("k");
  const int v = value(b);
  return b.bytes(b.dict({{key, v}}));
}

}  // namespace

TEST(PropertyList, StringsWithANulNeverAbortTheReader) {
  // The length is given because the text would otherwise end at the NUL, leaving just "a".
  const QString withNul = QString::fromUtf16(u"a\0b", 3);
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const Case values[] = {
      {"UTF-16 string", binaryDict([&](BinaryPlist& b) { return b.utf16(withNul); })},
      {"ASCII string", binaryDict([](BinaryPlist& b) { return b.ascii(QByteArray("a\0b", 3)); })},
  };
  for (const Case& c : values) {
    SCOPED_TRACE(c.name);
    QString unwritable;
    const auto v = plist::parse(c.bytes, &unwritable);
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->toMap().contains("k"));
    // Read, but never written back: the writer would cut it.
    EXPECT_FALSE(unwritable.isEmpty());
  }
  // The UTF-16 value comes back with all three characters, not cut at the NUL.
  EXPECT_EQ(plist::parse(values[0].bytes)->toMap()["k"], QVariant(withNul));

  // A key with a NUL cannot even be read back by the library: the file is refused, unread.
  const Case keys[] = {
      {"UTF-16 key",
       [&] {
         // Built by hand, since binaryDict always uses "k" as the key and here the key itself
         // holds the NUL.
         BinaryPlist b;
         return b.bytes(b.dict({{b.utf16(withNul), b.integer(1)}}));
       }()},
      {"ASCII key",
       [] {
         BinaryPlist b;
         return b.bytes(b.dict({{b.ascii(QByteArray("a\0b", 3)), b.integer(1)}}));
       }()},
      {"XML with a NUL byte", xmlPlist(QByteArray("<dict><key>a\0b</key><true/></dict>", 35))},
  };
  for (const Case& c : keys) EXPECT_FALSE(plist::parse(c.bytes)) << c.name;

  // The writer refuses a NUL wherever it can stand: in a text, in a key, and in the raw bytes of a
  // text that is not UTF-8.
  EXPECT_FALSE(plist::toXml(QVariantMap{{"k", withNul}}));
  EXPECT_FALSE(plist::toXml(QVariantMap{{withNul, true}}));
  EXPECT_FALSE(plist::toXml(QVariant::fromValue(plist::RawString{QByteArray("\xff\0", 2)})));
}

TEST(PropertyList, NestingIsLimitedBeforeTheLibraryBuildsATree) {
  // The limit is inclusive: exactly kMaxDepth levels are read, and one more is refused.
  EXPECT_TRUE(plist::parse(nestedArrays(plist::kMaxDepth)));
  EXPECT_FALSE(plist::parse(nestedArrays(plist::kMaxDepth + 1)));
  // Three megabytes of nesting: freeing such a tree overflowed the stack.
  EXPECT_FALSE(plist::parse(nestedArrays(200000)));

  // Empty containers, attributes, comments and CDATA do not nest.
  const QByteArray flat =
      xmlPlist("<array>" + QByteArray("<array/><dict/><array ></array>").repeated(1000) + "<!--" +
               QByteArray("<array>").repeated(1000) + "-->" + "<string><![CDATA[" +
               QByteArray("<dict>").repeated(1000) + "]]></string></array>");
  const auto v = plist::parse(flat);
  ASSERT_TRUE(v);
  // Three empty containers repeated 1000 times, plus the one string, make 3001. The tags inside
  // the comment and the CDATA are text and add neither elements nor depth.
  EXPECT_EQ(v->toList().size(), 3001);

  // Object i holds object i + 1 and the last one is empty. A depth of 3 gives 0 → 1 → 2 with 0 as
  // the root, so the depth counts arrays just as nestedArrays does and both formats are held to
  // the same limit.
  auto chain = [](int depth) {
    BinaryPlist b;
    for (int i = 0; i < depth - 1; ++i) b.array({i + 1});
    b.array({});
    return b.bytes(0);
  };
  EXPECT_TRUE(plist::parse(chain(plist::kMaxDepth)));
  EXPECT_FALSE(plist::parse(chain(plist::kMaxDepth + 1)));

  BinaryPlist cycle;
  // Object 0 is an array that holds itself, so following its references would never end.
  cycle.array({0});
  EXPECT_FALSE(plist::parse(cycle.bytes(0)));

  // Sixty arrays, each holding the next one twice: a few hundred bytes that unfold into 2^60.
  BinaryPlist shared;
  // Object 60 is the integer. Each level doubles the ways to reach it: 2 after one array, 4 after
  // two, 2^60 after all sixty. No cycle is involved, so looking for cycles alone would not catch
  // this.
  for (int i = 0; i < 60; ++i) shared.array({i + 1, i + 1});
  shared.integer(1);
  QElapsedTimer timer;
  timer.start();
  EXPECT_FALSE(plist::parse(shared.bytes(0)));
  // Being refused is not enough: it must happen before the tree is unfolded, and the time shows
  // that.
  EXPECT_LT(timer.elapsed(), 2000);
}

TEST(PropertyList, ReadsOnlyRegularFilesAndNoMoreThanTheCap) {
  TempEnv env;
  const QString regular = env.root() + "/regular.plist";
  ASSERT_TRUE(plist::writeFileAtomically(regular, QVariantMap{{"a", qlonglong(1)}}));
  const QString link = env.root() + "/link.plist";
  ASSERT_TRUE(QFile::link(regular, link));
  EXPECT_TRUE(plist::readFile(link)) << "a link to a regular file is read";

  const QString zero = env.root() + "/zero.plist";
  // The link itself is fine, as the one above shows; what counts is the file it leads to. This one
  // is a device that never reaches an end.
  ASSERT_TRUE(QFile::link("/dev/zero", zero));
  EXPECT_FALSE(plist::readFile(zero));

  const QString big = env.root() + "/big.plist";
  {
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte over the cap, the smallest size that must be refused.
    ASSERT_TRUE(f.resize(plist::kMaxFileSize + 1));  // sparse: no disk is used
  }
  EXPECT_FALSE(plist::readFile(big));

  // A FIFO with no writer: the read must neither block nor take it for a file. Should it block,
  // the helper opens the other end after a while so that the test fails instead of hanging.
  const QString fifo = env.root() + "/fifo.plist";
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // The read runs on its own thread so that this one can time it. The future waits for that thread
  // when destroyed, so a blocked read must be released before the test can end, even after a
  // failure.
  auto read = std::async(std::launch::async, [&] { return plist::readFile(fifo); });
  if (read.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
    ::close(::open(QFile::encodeName(fifo).constData(), O_WRONLY));
    ADD_FAILURE() << "reading a FIFO blocked";
  }
  EXPECT_FALSE(read.get());
}

// Bytes are parsed, written as XML and parsed again, and the two parsed values must be identical.
// The first parse must also leave `unwritable` empty: these values are unusual, but the writer can
// reproduce them.
TEST(PropertyList, EveryValueReadIsWrittenBackIdentically) {
  struct Case {
    const char* name;
    QByteArray bytes;
    // A value of -1 leaves the type unchecked; the round trip must hold all the same.
    int type;  // of the value under "k"
  };
  // 9223372036854775808 is 2^63, one more than a signed 64-bit integer holds, so it must come back
  // unsigned. The largest unsigned value and -1 share the same 64 bits, and only the type keeps
  // them apart. Bytes that are not UTF-8 are kept as a RawString, since turning them into a
  // QString would replace them.
  const Case cases[] = {
      {"largest unsigned",
       xmlPlist("<dict><key>k</key><integer>18446744073709551615</integer></dict>"),
       QMetaType::ULongLong},
      {"just above signed",
       xmlPlist("<dict><key>k</key><integer>9223372036854775808</integer></dict>"),
       QMetaType::ULongLong},
      {"minus one", xmlPlist("<dict><key>k</key><integer>-1</integer></dict>"),
       QMetaType::LongLong},
      {"not UTF-8", xmlPlist("<dict><key>k</key><string>x\xff\xfey</string></dict>"),
       qMetaTypeId<plist::RawString>()},
      {"lone surrogate", binaryDict([](BinaryPlist& b) { return b.utf16(QString(QChar(0xD800))); }),
       -1},
      {"byte order mark", xmlPlist("<dict><key>k</key><string>\xef\xbb\xbfx</string></dict>"), -1},
      {"UTF-8", xmlPlist("<dict><key>k</key><string>caf\xc3\xa9 &amp; &lt;</string></dict>"),
       QMetaType::QString},
      {"binary negative", binaryDict([](BinaryPlist& b) { return b.integer(-5); }),
       QMetaType::LongLong},
      {"date", xmlPlist("<dict><key>k</key><date>2069-01-19T03:14:07Z</date></dict>"),
       QMetaType::QDateTime},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString unwritable;
    const auto v = plist::parse(c.bytes, &unwritable);
    ASSERT_TRUE(v);
    EXPECT_EQ(unwritable, QString());
    if (c.type >= 0) {
      EXPECT_EQ(v->toMap()["k"].typeId(), c.type);
    }
    const auto xml = plist::toXml(*v);
    ASSERT_TRUE(xml);
    const auto back = plist::parse(*xml);
    ASSERT_TRUE(back);
    // Plain equality would not do here, as it takes 1 and 1.0 for the same value.
    EXPECT_TRUE(identical(*back, *v)) << xml->toStdString();
  }
  // The loop only compares two readings with each other, and both could be wrong in the same way.
  // This one is compared with the number itself.
  EXPECT_EQ(plist::parse(cases[0].bytes)->toMap()["k"].toULongLong(), 18446744073709551615ULL);
}

// What other programs read is the text: a negative number must be written with its sign and a
// large unsigned one without, whichever way the library keeps integers.
TEST(PropertyList, IntegersAreWrittenAsTheirDecimalText) {
  constexpr qint64 kMin = std::numeric_limits<qint64>::min();
  constexpr qint64 kMax = std::numeric_limits<qint64>::max();
  // The first value past the signed range is made by converting kMax to unsigned before adding 1,
  // because the signed addition would overflow.
  const struct {
    QVariant value;
    const char* text;
  } cases[] = {
      {qlonglong(kMin), "<integer>-9223372036854775808</integer>"},
      {qlonglong(-1), "<integer>-1</integer>"},
      {int(-7), "<integer>-7</integer>"},
      {qlonglong(0), "<integer>0</integer>"},
      {qlonglong(kMax), "<integer>9223372036854775807</integer>"},
      {qulonglong(quint64(kMax) + 1), "<integer>9223372036854775808</integer>"},
      {qulonglong(std::numeric_limits<quint64>::max()), "<integer>18446744073709551615</integer>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto xml = plist::toXml(QVariantMap{{"k", c.value}});
    ASSERT_TRUE(xml);
    // The expected text includes the tags, so a 1 without its sign cannot pass for -1.
    EXPECT_TRUE(xml->contains(c.text)) << xml->toStdString();
    const auto back = plist::parse(*xml);
    ASSERT_TRUE(back);
    const QVariant read = back->toMap()["k"];
    // Only values above kMax are stored as unsigned in the table. All others must read as
    // LongLong, also the one given as a plain int.
    if (c.value.typeId() == QMetaType::ULongLong) {
      EXPECT_EQ(read.typeId(), QMetaType::ULongLong);
      EXPECT_EQ(read.toULongLong(), c.value.toULongLong());
    } else {
      EXPECT_EQ(read.typeId(), QMetaType::LongLong);
      EXPECT_EQ(read.toLongLong(), c.value.toLongLong());
    }
  }
}

// Here parsing succeeds but `unwritable` is filled, so a caller can use the value but must not
// write it back in place of the original.
TEST(PropertyList, ValuesTheWriterCannotReproduceAreReadAndFlagged) {
  struct Case {
    const char* name;
    QByteArray bytes;
    QDateTime date;  // what "k" reads as, when a date
  };
  // The dates lie outside the range the writer can reproduce, yet they must be read correctly. A
  // QVariantMap holds one value for each key, so of the two entries under "k" one is lost on
  // reading and writing the map back would drop it.
  const Case cases[] = {
      {"date before 1933", xmlPlist("<dict><key>k</key><date>1900-01-01T00:00:00Z</date></dict>"),
       QDateTime(QDate(1900, 1, 1), QTime(0, 0), QTimeZone::utc())},
      {"date after 2069", xmlPlist("<dict><key>k</key><date>2100-06-01T12:00:00Z</date></dict>"),
       QDateTime(QDate(2100, 6, 1), QTime(12, 0), QTimeZone::utc())},
      {"key twice",
       [] {
         BinaryPlist b;
         return b.bytes(b.dict({{b.ascii("k"), b.integer(1)}, {b.ascii("k"), b.integer(2)}}));
       }(),
       {}},
      {"key not UTF-8", xmlPlist("<dict><key>k\xff</key><true/><key>k</key><true/></dict>"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString unwritable;
    const auto v = plist::parse(c.bytes, &unwritable);
    ASSERT_TRUE(v);
    EXPECT_FALSE(unwritable.isEmpty());
    // Cases without a date leave this field invalid and check only the flag.
    if (c.date.isValid()) {
      EXPECT_EQ(v->toMap()["k"].toDateTime(), c.date);
    }
  }
  // The writer refuses what it cannot write exactly rather than write something else.
  EXPECT_FALSE(plist::toXml(QDateTime(QDate(1900, 1, 1), QTime(0, 0), QTimeZone::utc())));
  // This time is 123 milliseconds past a whole second, and a property list's XML date has no place
  // for fractions.
  EXPECT_FALSE(plist::toXml(QDateTime::fromMSecsSinceEpoch(1700000000123, QTimeZone::utc())));
}
