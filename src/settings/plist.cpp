#include "settings/plist.h"

#include <plist/plist.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimeZone>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "settings/regular_file.h"

#if !defined(KESTRELLE_PLIST_SIGNED_INTEGERS) || !defined(KESTRELLE_PLIST_UNIX_DATES)
#error "the build names which integer and date API the installed libplist has"
#endif

namespace kestrelle::plist {
namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 kMacEpochOffset = 978307200;

// ---- The library's releases ----------------------------------------------------------------
//
// libplist 2.2 (Debian 12) keeps every integer as 64 unsigned bits and tells a negative one only
// in the text it writes; what it allocates for the caller is freed with free(). From 2.3 on (Debian
// 13 has 2.6) an integer node knows its sign, plist_new_int and plist_new_uint make the two kinds,
// and plist_mem_free frees everything the library allocates; plist_to_xml_free is gone in 2.6.
// 2.7 adds dates counted from 1970 (plist_new_unix_date). The build tells what the installed
// library has (KESTRELLE_PLIST_SIGNED_INTEGERS, KESTRELLE_PLIST_UNIX_DATES); no other part of this
// file asks.
namespace lib {

// Frees what the library allocated for the caller: text, keys, iterators.
void release(void* memory) {
#if KESTRELLE_PLIST_SIGNED_INTEGERS
  plist_mem_free(memory);
#else
  // 2.2's own free functions (plist_to_xml_free and the rest) are plain free().
  std::free(memory);
#endif
}

// 2.7 deprecates the date getter for plist_get_unix_date_val, which gives whole seconds only: the
// fraction of a second, which the reader must see to flag a date it cannot write back, comes from
// the old getter alone. It stays in use until the library drops it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void dateValue(plist_t node, int32_t* secondsFrom2001, int32_t* microseconds) {
  plist_get_date_val(node, secondsFrom2001, microseconds);
}
#pragma GCC diagnostic pop

plist_t dateNode(int32_t secondsFrom2001) {
#if KESTRELLE_PLIST_UNIX_DATES
  return plist_new_unix_date(int64_t(secondsFrom2001) + kMacEpochOffset);
#else
  return plist_new_date(secondsFrom2001, 0);
#endif
}

}  // namespace lib

struct NodeDeleter {
  void operator()(plist_t node) const {
    if (node) plist_free(node);
  }
};
using Node = std::unique_ptr<void, NodeDeleter>;

struct XmlText {
  char* text = nullptr;
  uint32_t length = 0;
  ~XmlText() {
    if (text) lib::release(text);
  }
  QByteArray bytes() const { return text ? QByteArray(text, qsizetype(length)) : QByteArray(); }
};

// The library's own XML text for one node (and what is under it).
QByteArray xmlOf(plist_t node) {
  XmlText xml;
  plist_to_xml(node, &xml.text, &xml.length);
  return xml.bytes();
}

namespace lib {

// An integer node as the file wrote it: signed where it fits, unsigned only above the signed
// range.
QVariant integerValue(plist_t node) {
#if KESTRELLE_PLIST_SIGNED_INTEGERS
  if (plist_int_val_is_negative(node)) {
    int64_t v = 0;
    plist_get_int_val(node, &v);
    return QVariant(qlonglong(v));
  }
  uint64_t v = 0;
  plist_get_uint_val(node, &v);
  if (v <= uint64_t(std::numeric_limits<qint64>::max())) return QVariant(qlonglong(v));
  return QVariant(qulonglong(v));
#else
  uint64_t v = 0;
  plist_get_uint_val(node, &v);
  if (v <= uint64_t(std::numeric_limits<qint64>::max())) return QVariant(qlonglong(v));
  // The node keeps whether the file wrote a negative number or a large unsigned one, but says so
  // only in the text it writes.
  if (xmlOf(node).contains("<integer>-")) return QVariant(static_cast<qlonglong>(v));
  return QVariant(qulonglong(v));
#endif
}

plist_t signedNode(qint64 value) {
#if KESTRELLE_PLIST_SIGNED_INTEGERS
  return plist_new_int(value);
#else
  // 2.2 writes every node it was given as a signed number.
  return plist_new_uint(static_cast<uint64_t>(value));
#endif
}

plist_t unsignedNode(uint64_t value) {
#if KESTRELLE_PLIST_SIGNED_INTEGERS
  return plist_new_uint(value);
#else
  if (value <= uint64_t(std::numeric_limits<qint64>::max())) return plist_new_uint(value);
  // 2.2 writes a number it was given as negative; one it parsed itself as unsigned stays
  // unsigned.
  const QByteArray xml =
      "<plist version=\"1.0\"><integer>" + QByteArray::number(value) + "</integer></plist>";
  plist_t node = nullptr;
  plist_from_xml(xml.constData(), uint32_t(xml.size()), &node);
  return node;
#endif
}

}  // namespace lib

// ---- Screening the bytes before the library sees them --------------------------------------

bool startsWithAt(const QByteArray& bytes, qsizetype at, const char* text) {
  const auto n = qsizetype(std::strlen(text));
  return at + n <= bytes.size() && std::memcmp(bytes.constData() + at, text, size_t(n)) == 0;
}

// Skips to just past `end`, or to the end of the bytes.
qsizetype skipPast(const QByteArray& bytes, qsizetype from, const char* end) {
  const qsizetype at = bytes.indexOf(end, from);
  return at < 0 ? bytes.size() : at + qsizetype(std::strlen(end));
}

// An XML property list passes when no array or dictionary is nested deeper than kMaxDepth and it
// holds no NUL byte (XML cannot carry one; the library would take it into a key it then cannot
// read back). Comments and CDATA are skipped so that tags inside them do not count.
bool xmlPasses(const QByteArray& bytes) {
  if (bytes.contains('\0')) return false;
  int depth = 0;
  qsizetype at = 0;
  while ((at = bytes.indexOf('<', at)) >= 0) {
    if (startsWithAt(bytes, at, "<!--")) {
      at = skipPast(bytes, at + 4, "-->");
      continue;
    }
    if (startsWithAt(bytes, at, "<![CDATA[")) {
      at = skipPast(bytes, at + 9, "]]>");
      continue;
    }
    const bool closing = startsWithAt(bytes, at, "</");
    const qsizetype nameAt = at + (closing ? 2 : 1);
    qsizetype nameEnd = nameAt;
    if (startsWithAt(bytes, nameAt, "array")) {
      nameEnd += 5;
    } else if (startsWithAt(bytes, nameAt, "dict")) {
      nameEnd += 4;
    }
    const qsizetype tagEnd = bytes.indexOf('>', at);
    if (tagEnd < 0) break;
    const char after = nameEnd < bytes.size() ? bytes.at(nameEnd) : '\0';
    const bool container = nameEnd != nameAt && (after == '>' || after == '/' || after == ' ' ||
                                                 after == '\t' || after == '\n' || after == '\r');
    if (container && closing) {
      if (depth > 0) --depth;
    } else if (container && bytes.at(tagEnd - 1) != '/') {
      if (++depth > kMaxDepth) return false;
    }
    at = tagEnd + 1;
  }
  return true;
}

// Reads a big-endian unsigned number of `size` bytes; absent when it lies outside the bytes.
std::optional<uint64_t> bigEndian(const QByteArray& bytes, uint64_t at, unsigned size) {
  if (size == 0 || size > 8 || at > uint64_t(bytes.size()) || uint64_t(bytes.size()) - at < size)
    return std::nullopt;
  uint64_t value = 0;
  for (unsigned i = 0; i < size; ++i)
    value = (value << 8) | static_cast<unsigned char>(bytes.at(qsizetype(at + i)));
  return value;
}

// Walks a binary property list's object graph without recursion. It passes when no container lies
// deeper than kMaxDepth, no key holds a NUL, and the graph does not unfold into more objects than
// the file has bytes: every reference costs at least one byte, so only containers that are shared
// many times over can exceed that, and the library would copy each of them out in full.
// *stringHoldsNul tells of a string value with a NUL, which the library cuts or keeps but can never
// write back.
bool binaryPasses(const QByteArray& bytes, bool* stringHoldsNul) {
  *stringHoldsNul = false;
  constexpr uint64_t kHeader = 8;
  constexpr uint64_t kTrailer = 32;
  const auto size = uint64_t(bytes.size());
  if (size < kHeader + kTrailer) return false;
  const uint64_t trailer = size - kTrailer;
  const unsigned offsetSize = static_cast<unsigned char>(bytes.at(qsizetype(trailer + 6)));
  const unsigned refSize = static_cast<unsigned char>(bytes.at(qsizetype(trailer + 7)));
  const uint64_t objects = *bigEndian(bytes, trailer + 8, 8);
  const uint64_t top = *bigEndian(bytes, trailer + 16, 8);
  const uint64_t table = *bigEndian(bytes, trailer + 24, 8);
  if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8) return false;
  if (objects == 0 || top >= objects || table < kHeader || table > trailer) return false;
  if (objects > (trailer - table) / offsetSize) return false;

  auto offsetOf = [&](uint64_t object) -> std::optional<uint64_t> {
    const auto offset = bigEndian(bytes, table + object * offsetSize, offsetSize);
    if (!offset || *offset < kHeader || *offset >= table) return std::nullopt;
    return offset;
  };
  auto byteAt = [&](uint64_t at) { return static_cast<unsigned char>(bytes.at(qsizetype(at))); };

  struct Visit {
    uint64_t object;
    int depth;
    bool key;
  };
  std::vector<Visit> pending{{top, 1, false}};
  uint64_t visits = 0;
  while (!pending.empty()) {
    const Visit v = pending.back();
    pending.pop_back();
    if (++visits > size) return false;
    const auto offset = offsetOf(v.object);
    if (!offset) return false;
    const unsigned marker = byteAt(*offset);
    const unsigned type = marker >> 4;
    uint64_t count = marker & 0xF;
    uint64_t start = *offset + 1;
    if (type >= 0x4 && type != 0x8 && count == 0xF) {
      if (start >= table || (byteAt(start) >> 4) != 0x1) return false;
      const unsigned width = 1u << (byteAt(start) & 0xF);
      const auto n = bigEndian(bytes, start + 1, width);
      if (!n) return false;
      count = *n;
      start += 1 + width;
    }
    auto fits = [&](uint64_t units, uint64_t unitSize) {
      return start <= table && units <= (table - start) / unitSize;
    };
    switch (type) {
      case 0x5:    // ASCII string
      case 0x6: {  // UTF-16 string
        const uint64_t unit = type == 0x5 ? 1 : 2;
        if (!fits(count, unit)) return false;
        bool nul = false;
        for (uint64_t i = 0; i < count && !nul; ++i) {
          nul = byteAt(start + i * unit) == 0 && (unit == 1 || byteAt(start + i * unit + 1) == 0);
        }
        if (nul && v.key) return false;
        if (nul) *stringHoldsNul = true;
        break;
      }
      case 0xA:    // array
      case 0xC:    // set
      case 0xD: {  // dictionary: the keys, then the values
        if (v.depth > kMaxDepth) return false;
        const uint64_t refs = type == 0xD ? count * 2 : count;
        if (count > std::numeric_limits<uint32_t>::max() || !fits(refs, refSize)) return false;
        for (uint64_t i = 0; i < refs; ++i) {
          const uint64_t ref = *bigEndian(bytes, start + i * refSize, refSize);
          if (ref >= objects) return false;
          pending.push_back({ref, v.depth + 1, type == 0xD && i < count});
        }
        break;
      }
      default:
        break;
    }
  }
  return true;
}

// ---- From the library's nodes to QVariant -----------------------------------------------------

struct Reader {
  QString unwritable;  // the first reason the value cannot be written back exactly

  void cannotWriteBack(const char* why) {
    if (unwritable.isEmpty()) unwritable = QString::fromLatin1(why);
  }

  QVariant string(const char* bytes, uint64_t length) {
    const QByteArray raw(bytes ? bytes : "", bytes ? qsizetype(length) : 0);
    if (raw.contains('\0')) cannotWriteBack("a string holding a NUL character");
    QString text = QString::fromUtf8(raw);
    // Only bytes that come back unchanged from the QString may travel as one.
    if (text.toUtf8() == raw) return QVariant(text);
    return QVariant::fromValue(RawString{raw});
  }

  QVariant date(plist_t node) {
    int32_t sec = 0;
    int32_t usec = 0;
    lib::dateValue(node, &sec, &usec);
    if (sec == std::numeric_limits<int32_t>::min()) {
      // Out of the range the getter can return: take the library's own text of the date.
      cannotWriteBack("a date before 1933 or after 2069");
      const QByteArray xml = xmlOf(node);
      const qsizetype from = xml.indexOf("<date>");
      const qsizetype to = xml.indexOf("</date>");
      if (from >= 0 && to > from) {
        const QString text = QString::fromLatin1(xml.mid(from + 6, to - from - 6));
        const QDateTime parsed = QDateTime::fromString(text, Qt::ISODate);
        if (parsed.isValid()) return QVariant(parsed.toTimeZone(QTimeZone::utc()));
      }
      return QVariant(QDateTime());
    }
    if (usec != 0) cannotWriteBack("a date with a fraction of a second");
    return QVariant(QDateTime::fromMSecsSinceEpoch(
        (qint64(sec) + kMacEpochOffset) * 1000 + usec / 1000, QTimeZone::utc()));
  }

  QVariant fromNode(plist_t node, int depth) {
    if (!node || depth > kMaxDepth) return {};
    switch (plist_get_node_type(node)) {
      case PLIST_BOOLEAN: {
        uint8_t v = 0;
        plist_get_bool_val(node, &v);
        return QVariant(v != 0);
      }
      case PLIST_UINT:
        return lib::integerValue(node);
      case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return QVariant(v);
      }
      case PLIST_STRING: {
        // With its stored length: the getter that copies asserts on an embedded NUL.
        uint64_t length = 0;
        const char* s = plist_get_string_ptr(node, &length);
        return string(s, length);
      }
      case PLIST_DATA: {
        uint64_t length = 0;
        const char* d = plist_get_data_ptr(node, &length);
        return QVariant(QByteArray(d ? d : "", d ? qsizetype(length) : 0));
      }
      case PLIST_DATE:
        return date(node);
      case PLIST_ARRAY: {
        QVariantList list;
        list.reserve(plist_array_get_size(node));
        plist_array_iter it = nullptr;
        plist_array_new_iter(node, &it);
        if (!it) return QVariant(list);
        for (;;) {
          plist_t item = nullptr;
          plist_array_next_item(node, it, &item);
          if (!item) break;
          QVariant v = fromNode(item, depth + 1);
          if (!v.isValid()) {
            lib::release(it);
            return {};
          }
          list.append(std::move(v));
        }
        lib::release(it);
        return QVariant(list);
      }
      case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        if (!it) return QVariant(map);
        for (;;) {
          // Keys were screened for NUL, so the key getter's own check holds.
          char* key = nullptr;
          plist_t value = nullptr;
          plist_dict_next_item(node, it, &key, &value);
          if (!key) break;
          const QByteArray raw(key);
          lib::release(key);
          const QString k = QString::fromUtf8(raw);
          if (k.toUtf8() != raw) cannotWriteBack("a key that is not UTF-8");
          if (map.contains(k)) cannotWriteBack("a key that appears twice in one dictionary");
          QVariant v = fromNode(value, depth + 1);
          if (!v.isValid()) {
            lib::release(it);
            return {};
          }
          map.insert(k, std::move(v));
        }
        lib::release(it);
        return QVariant(map);
      }
      default:
        return {};
    }
  }
};

// ---- From QVariant to the library's nodes -----------------------------------------------------

plist_t stringNode(const QByteArray& bytes) {
  // The library measures strings up to the first NUL, so one inside would cut the value.
  if (bytes.contains('\0')) return nullptr;
  return plist_new_string(bytes.constData());
}

plist_t toNode(const QVariant& value, int depth) {
  if (depth > kMaxDepth) return nullptr;
  if (value.metaType() == QMetaType::fromType<RawString>())
    return stringNode(value.value<RawString>().bytes);
  switch (value.typeId()) {
    case QMetaType::Bool:
      return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
      return lib::signedNode(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
      return lib::unsignedNode(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
      return plist_new_real(value.toDouble());
    case QMetaType::QString:
      return stringNode(value.toString().toUtf8());
    case QMetaType::QByteArray: {
      const QByteArray bytes = value.toByteArray();
      return plist_new_data(bytes.constData(), static_cast<uint64_t>(bytes.size()));
    }
    case QMetaType::QDateTime: {
      const QDateTime when = value.toDateTime();
      if (!when.isValid()) return nullptr;
      const qint64 msecs = when.toMSecsSinceEpoch();
      // Whole seconds only: the written text has no place for a fraction.
      if (msecs % 1000 != 0) return nullptr;
      const qint64 secs = msecs / 1000 - kMacEpochOffset;
      if (secs <= std::numeric_limits<int32_t>::min() || secs > std::numeric_limits<int32_t>::max())
        return nullptr;
      return lib::dateNode(static_cast<int32_t>(secs));
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
      Node array(plist_new_array());
      for (const QVariant& item : value.toList()) {
        plist_t child = toNode(item, depth + 1);
        if (!child) return nullptr;
        plist_array_append_item(array.get(), child);
      }
      return array.release();
    }
    case QMetaType::QVariantMap: {
      Node dict(plist_new_dict());
      const QVariantMap map = value.toMap();
      for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QByteArray key = it.key().toUtf8();
        if (key.contains('\0')) return nullptr;
        plist_t child = toNode(it.value(), depth + 1);
        if (!child) return nullptr;
        plist_dict_set_item(dict.get(), key.constData(), child);
      }
      return dict.release();
    }
    default:
      return nullptr;
  }
}

}  // namespace

std::optional<QVariant> parse(const QByteArray& bytes, QString* unwritable) {
  if (unwritable) unwritable->clear();
  if (bytes.isEmpty() || bytes.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  const auto len = static_cast<uint32_t>(bytes.size());
  const bool binary = plist_is_binary(bytes.constData(), len);
  bool stringHoldsNul = false;
  if (binary ? !binaryPasses(bytes, &stringHoldsNul) : !xmlPasses(bytes)) return std::nullopt;

  plist_t raw = nullptr;
  if (binary) {
    plist_from_bin(bytes.constData(), len, &raw);
  } else {
    // The XML reader needs a terminated buffer; QByteArray always carries one.
    plist_from_xml(bytes.constData(), len, &raw);
  }
  Node root(raw);
  if (!root) return std::nullopt;
  Reader reader;
  // The library cuts an ASCII string at a NUL as it parses; the screen saw what it held.
  if (stringHoldsNul) reader.cannotWriteBack("a string holding a NUL character");
  QVariant v = reader.fromNode(root.get(), 1);
  if (!v.isValid()) return std::nullopt;
  if (unwritable) *unwritable = reader.unwritable;
  return v;
}

std::optional<QByteArray> toXml(const QVariant& value) {
  Node root(toNode(value, 1));
  if (!root) return std::nullopt;
  XmlText xml;
  plist_to_xml(root.get(), &xml.text, &xml.length);
  if (!xml.text) return std::nullopt;
  return xml.bytes();
}

std::optional<QVariant> readFile(const QString& path, QString* unwritable) {
  if (unwritable) unwritable->clear();
  const std::optional<QByteArray> bytes = RegularFile::read(path, kMaxFileSize);
  if (!bytes) return std::nullopt;
  return parse(*bytes, unwritable);
}

bool writeFileAtomically(const QString& path, const QVariant& value) {
  const std::optional<QByteArray> xml = toXml(value);
  if (!xml) return false;
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  // Unbuffered: a buffered QSaveFile flushes only while committing, and there loses the error of
  // a full disk, renaming a cut file into place.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
  if (file.write(*xml) != xml->size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

bool isPropertyListValue(const QVariant& value) {
  Node node(toNode(value, 1));
  return node != nullptr;
}

}  // namespace kestrelle::plist
