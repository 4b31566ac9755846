// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// What the Dash-to-Dock host makes of whatever arrives on the accessibility bus: the bytes build
// reply arguments in the shapes AT-SPI sends (object refs, state words, extents, names inside
// variants) and others in their place (wrong types, absurd numbers, deep nesting, lists of tens of
// thousands), as plain() leaves them; plain() and every decoder take them. Nothing may crash, and
// what decodes must be a value a dock on a screen can have.

#include <QDBusObjectPath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_env.h"
#include "platform/atspi/atspi_reply.h"

using namespace kestrelle::Atspi;

namespace {

struct Bytes {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  std::uint8_t next() { return at < size ? data[at++] : 0; }
  std::int32_t word() {
    std::uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = (w << 8) | next();
    return std::int32_t(w);
  }
  QByteArray chunk() {
    QByteArray out;
    for (int n = next() % 48; n > 0 && at < size; --n) out.append(char(next()));
    return out;
  }
};

QVariant shape(Bytes& in, int depth) {
  const int kind = in.next() % 10;
  if (depth > 5) return in.word();
  switch (kind) {
    case 0:
      return in.word();
    case 1:
      return uint(in.word());
    case 2:
      return QString::fromUtf8(in.chunk());  // not always UTF-8: U+FFFD then
    case 3:
      return QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/") +
                                                 QString::number(in.word())));
    case 4:  // an object ref, (so)
      return QVariantList{QString::fromUtf8(in.chunk()), shape(in, depth + 1)};
    case 5:  // extents, (iiii), or a near miss
      return QVariantList{in.word(), in.word(), in.word(), shape(in, depth + 1)};
    case 6: {  // many copies of one element: huge replies from few bytes
      const int count = (in.next() << 8 | in.next()) * 2;
      const QVariant element = shape(in, depth + 1);
      return QVariantList(count, element);
    }
    case 7: {
      QVariantList list;
      for (int n = in.next() % 5; n > 0; --n) list << shape(in, depth + 1);
      return list;
    }
    case 8:
      return in.next() & 1;
    default:
      return QVariant();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in{data, size};
  QVariantList arguments;
  for (int n = in.next() % 4; n > 0; --n) arguments << shape(in, 0);
  const QVariantList p = plain(arguments);
  FUZZ_CHECK(p.size() == arguments.size());
  (void)describe(arguments);

  if (const auto refs = decodeRefs(arguments)) {
    FUZZ_CHECK(refs->size() <= std::size_t(kMaxElements));
    for (const ObjectRef& ref : *refs)
      FUZZ_CHECK(!ref.service.isEmpty() && ref.path.startsWith('/'));
  }
  if (const auto parent = decodeParent(arguments)) FUZZ_CHECK(!parent->service.isEmpty());
  (void)decodeShowing(arguments);
  if (const auto box = decodeExtents(arguments)) {
    FUZZ_CHECK(box->width() > 0 && box->height() > 0);
    FUZZ_CHECK(std::abs(box->x()) <= kMaxCoordinate && std::abs(box->y()) <= kMaxCoordinate);
  }
  if (const auto name = decodeName(arguments))
    FUZZ_CHECK(name->size() <= kMaxNameLength && !name->contains(QChar::ReplacementCharacter));
  if (const auto address = decodeAddress(arguments)) FUZZ_CHECK(!address->isEmpty());
  return 0;
}
