// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// What the Cinnamon host makes of whatever Eval answers: the bytes as the JSON text, decoded, and
// what decodes made into the controller's items. Nothing may crash, and what decodes must be a
// value a panel on a screen can have.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "fuzz_env.h"
#include "platform/cinnamon/cinnamon_items.h"
#include "platform/cinnamon/cinnamon_reply.h"

using namespace kestrelle::Cinnamon;

namespace {

bool onAScreen(const QRectF& r) {
  for (double v : {r.x(), r.y(), r.width(), r.height()})
    if (!std::isfinite(v) || std::abs(v) > kMaxCoordinate) return false;
  return r.width() >= 0 && r.height() >= 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray answer(reinterpret_cast<const char*>(data), qsizetype(size));
  QString fault;
  const std::optional<std::vector<WindowList>> lists = decodeLists(answer, &fault);
  FUZZ_CHECK(lists.has_value() == fault.isEmpty());
  if (!lists) return 0;
  FUZZ_CHECK(int(lists->size()) <= kMaxLists);
  std::size_t buttons = 0;
  for (const WindowList& list : *lists) {
    FUZZ_CHECK(int(list.buttons.size()) <= kMaxButtons);
    FUZZ_CHECK(int(list.side) >= 0 && int(list.side) <= 3);
    for (const Button& b : list.buttons) {
      FUZZ_CHECK(!b.app.isEmpty() && b.app.size() <= kMaxAppIdLength);
      FUZZ_CHECK(onAScreen(b.box) && onAScreen(b.icon));
    }
    buttons += list.buttons.size();
  }
  const std::vector<kestrelle::DockItem> items =
      dockItems(*lists, [](const QString&) { return std::nullopt; },
                {{QRect(0, 0, 1440, 900), 1}, {QRect(1440, 0, 2880, 1800), 2}});
  FUZZ_CHECK(items.size() <= buttons);
  for (const kestrelle::DockItem& item : items) FUZZ_CHECK(!item.key.isEmpty());
  return 0;
}
