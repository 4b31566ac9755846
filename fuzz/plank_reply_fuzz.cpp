// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// What Plank's client makes of whatever arrives on the bus in Plank's name: the bytes are read as
// a list of reply arguments of any type QtDBus can deliver (the types Plank sends, others in their
// place, absurd numbers, huge lists), and every decoder takes them. Nothing may crash, and what
// decodes must be a value a dock on a screen can have; its icon frame must be finite.

#include <QDBusVariant>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_env.h"
#include "platform/plank/plank_layout.h"
#include "platform/plank/plank_reply.h"

using namespace kestrelle::Plank;

namespace {

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  template <typename T>
  T number() {
    T value{};
    unsigned char raw[sizeof(T)] = {};
    for (unsigned char& b : raw) b = byte();
    std::memcpy(&value, raw, sizeof(T));
    return value;
  }
  QString text() {
    const int length = byte() % 64;
    QByteArray bytes;
    for (int i = 0; i < length && !empty(); ++i) bytes.append(char(byte()));
    return QString::fromUtf8(bytes);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

QVariant argument(Reader& in, int depth = 0) {
  switch (in.byte() % 11) {
    case 0:
      return in.number<int>();
    case 1:
      return bool(in.byte() & 1);
    case 2:
      return in.number<double>();
    case 3:
      return in.text();
    case 4: {
      // A count up to 65535 repeating one string, so that huge lists cost few input bytes.
      const int count = in.number<std::uint16_t>();
      const QString first = in.text();
      QStringList list;
      list.reserve(count);
      for (int i = 0; i < count; ++i) list << ((i % 7 == 3) ? in.text() : first);
      return list;
    }
    case 5:
      return in.number<qint64>();
    case 6:
      return in.number<uint>();
    case 7:
      return depth < 3 ? QVariant::fromValue(QDBusVariant(argument(in, depth + 1))) : QVariant();
    case 8: {
      QVariantList list;
      const int count = in.byte() % 5;
      for (int i = 0; i < count && depth < 3; ++i) list << argument(in, depth + 1);
      return list;
    }
    case 9:
      return QVariant();
    default:
      return QVariant::fromValue(QList<int>{in.number<int>(), in.number<int>()});
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  Look look;
  look.iconSize = in.number<int>();
  look.zoomPercent = in.number<int>();
  QVariantList arguments;
  const int count = in.byte() % 6;
  for (int i = 0; i < count; ++i) arguments << argument(in);

  (void)describe(arguments);
  if (const std::optional<QStringList> uris = decodeUris(arguments)) {
    FUZZ_CHECK(uris->size() <= kMaxItems);
    for (const QString& uri : *uris) FUZZ_CHECK(!uri.isEmpty() && uri.size() <= kMaxUriLength);
  }
  if (const std::optional<int> n = decodeCount(arguments)) FUZZ_CHECK(*n >= 0 && *n <= kMaxItems);
  (void)decodeFlag(arguments);
  if (const std::optional<Hover> hover = decodeHover(arguments); hover && hover->found) {
    FUZZ_CHECK(std::abs(hover->x) <= kMaxCoordinate && std::abs(hover->y) <= kMaxCoordinate);
    FUZZ_CHECK(int(hover->edge) >= 0 && int(hover->edge) <= 3);
    const std::vector<PlacedItem> placed =
        layout({{QStringLiteral("file:///a.desktop"), {hover->x, hover->y}, hover->edge}}, look);
    FUZZ_CHECK(placed.size() == 1);
    const QRectF f = placed.front().frame;
    FUZZ_CHECK(std::isfinite(f.x()) && std::isfinite(f.y()));
    FUZZ_CHECK(f.width() >= kMinIconSize && f.width() <= kMaxIconSize && f.width() == f.height());
  }
  return 0;
}
