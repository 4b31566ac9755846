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
#include <limits>
#include <memory>

namespace kestrelle::plist {
namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 kMacEpochOffset = 978307200;

struct NodeDeleter {
  void operator()(plist_t node) const {
    if (node) plist_free(node);
  }
};
using Node = std::unique_ptr<void, NodeDeleter>;

QVariant fromNode(plist_t node, int depth);

QVariant fromNode(plist_t node, int depth) {
  if (!node || depth > 256) return {};
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t v = 0;
      plist_get_bool_val(node, &v);
      return QVariant(v != 0);
    }
    case PLIST_UINT: {
      uint64_t v = 0;
      plist_get_uint_val(node, &v);
      return QVariant(static_cast<qlonglong>(v));
    }
    case PLIST_REAL: {
      double v = 0;
      plist_get_real_val(node, &v);
      return QVariant(v);
    }
    case PLIST_STRING: {
      char* s = nullptr;
      plist_get_string_val(node, &s);
      QString text = s ? QString::fromUtf8(s) : QString();
      if (s) std::free(s);
      return QVariant(text);
    }
    case PLIST_KEY: {
      char* s = nullptr;
      plist_get_key_val(node, &s);
      QString text = s ? QString::fromUtf8(s) : QString();
      if (s) std::free(s);
      return QVariant(text);
    }
    case PLIST_DATA: {
      char* d = nullptr;
      uint64_t len = 0;
      plist_get_data_val(node, &d, &len);
      QByteArray bytes(d ? d : "", static_cast<qsizetype>(d ? len : 0));
      if (d) std::free(d);
      return QVariant(bytes);
    }
    case PLIST_DATE: {
      int32_t sec = 0;
      int32_t usec = 0;
      plist_get_date_val(node, &sec, &usec);
      return QVariant(
          QDateTime::fromSecsSinceEpoch(qint64(sec) + kMacEpochOffset, QTimeZone::utc()));
    }
    case PLIST_ARRAY: {
      QVariantList list;
      const uint32_t n = plist_array_get_size(node);
      list.reserve(n);
      for (uint32_t i = 0; i < n; ++i) {
        QVariant v = fromNode(plist_array_get_item(node, i), depth + 1);
        if (!v.isValid()) return {};
        list.append(v);
      }
      return QVariant(list);
    }
    case PLIST_DICT: {
      QVariantMap map;
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      if (!it) return QVariant(map);
      for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, it, &key, &value);
        if (!key) break;
        QString k = QString::fromUtf8(key);
        std::free(key);
        QVariant v = fromNode(value, depth + 1);
        if (!v.isValid()) {
          std::free(it);
          return {};
        }
        map.insert(k, v);
      }
      std::free(it);
      return QVariant(map);
    }
    default:
      return {};
  }
}

plist_t toNode(const QVariant& value, int depth) {
  if (depth > 256) return nullptr;
  switch (value.typeId()) {
    case QMetaType::Bool:
      return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
      return plist_new_uint(static_cast<uint64_t>(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
      return plist_new_uint(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
      return plist_new_real(value.toDouble());
    case QMetaType::QString:
      return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::QByteArray: {
      const QByteArray bytes = value.toByteArray();
      return plist_new_data(bytes.constData(), static_cast<uint64_t>(bytes.size()));
    }
    case QMetaType::QDateTime: {
      const qint64 secs = value.toDateTime().toSecsSinceEpoch() - kMacEpochOffset;
      if (secs < std::numeric_limits<int32_t>::min() || secs > std::numeric_limits<int32_t>::max())
        return nullptr;
      return plist_new_date(static_cast<int32_t>(secs), 0);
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
        plist_t child = toNode(it.value(), depth + 1);
        if (!child) return nullptr;
        plist_dict_set_item(dict.get(), it.key().toUtf8().constData(), child);
      }
      return dict.release();
    }
    default:
      return nullptr;
  }
}

}  // namespace

std::optional<QVariant> parse(const QByteArray& bytes) {
  if (bytes.isEmpty() || bytes.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  plist_t raw = nullptr;
  const auto len = static_cast<uint32_t>(bytes.size());
  if (plist_is_binary(bytes.constData(), len)) {
    plist_from_bin(bytes.constData(), len, &raw);
  } else {
    // The XML reader needs a terminated buffer; QByteArray always carries one.
    plist_from_xml(bytes.constData(), len, &raw);
  }
  Node root(raw);
  if (!root) return std::nullopt;
  QVariant v = fromNode(root.get(), 0);
  if (!v.isValid()) return std::nullopt;
  return v;
}

std::optional<QByteArray> toXml(const QVariant& value) {
  Node root(toNode(value, 0));
  if (!root) return std::nullopt;
  char* xml = nullptr;
  uint32_t len = 0;
  plist_to_xml(root.get(), &xml, &len);
  if (!xml) return std::nullopt;
  QByteArray out(xml, static_cast<qsizetype>(len));
  plist_to_xml_free(xml);
  return out;
}

std::optional<QVariant> readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // Preference files are small; refuse anything absurd rather than parse it.
  if (file.size() > 64 * 1024 * 1024) return std::nullopt;
  return parse(file.readAll());
}

bool writeFileAtomically(const QString& path, const QVariant& value) {
  const std::optional<QByteArray> xml = toXml(value);
  if (!xml) return false;
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(*xml) != xml->size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

bool isPropertyListValue(const QVariant& value) {
  Node node(toNode(value, 0));
  return node != nullptr;
}

}  // namespace kestrelle::plist
