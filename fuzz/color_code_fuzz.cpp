// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// A colour code that reads writes back to a code that reads as the same colour, and writing
// that colour again gives the same code.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "fuzz_env.h"
#include "settings/line_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString code = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const std::optional<kestrelle::Rgba> color = kestrelle::colorFromHex(code);
  if (!color) return 0;
  const QString written = kestrelle::hexRGBA(*color);
  FUZZ_CHECK(written.size() == 9 && written.startsWith(u'#') && written == written.toUpper());
  const std::optional<kestrelle::Rgba> again = kestrelle::colorFromHex(written);
  FUZZ_CHECK(again && *again == *color);
  FUZZ_CHECK(kestrelle::hexRGBA(*again) == written);
  return 0;
}
