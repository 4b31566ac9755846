// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// A line from the owner or from the grabber of the zones' buttons, whatever its bytes: one that
// reads writes back to a line that reads the same, and every press decided from a snapshot that
// read stays within the rules (no crash, no press kept beside every zone).
#include <QByteArrayView>
#include <cstddef>
#include <cstdint>

#include "fuzz_env.h"
#include "overlay/zone_grab.h"

using namespace kestrelle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArrayView line(reinterpret_cast<const char*>(data), qsizetype(size));
  if (const std::optional<ZoneGrab::OwnerMessage> m = ZoneGrab::decodeOwnerLine(line);
      m && !m->beat) {
    const QByteArray written = ZoneGrab::encodeSnapshot(m->snapshot);
    const std::optional<ZoneGrab::OwnerMessage> again = ZoneGrab::decodeOwnerLine(written);
    FUZZ_CHECK(again && !again->beat && ZoneGrab::encodeSnapshot(again->snapshot) == written);
    ZoneGrab::Grabber g;
    g.receive(m->snapshot, ZoneGrab::Time{0});
    for (const ZonePress::Zone& z : m->snapshot.zones) {
      const QPointF centre = z.frame.center() * m->snapshot.pixelRatio;
      (void)g.press(1, centre, true, ZoneGrab::Time{0});
    }
    // Far beside every zone a press always goes on.
    FUZZ_CHECK(g.press(1, {-1e9, -1e9}, true, ZoneGrab::Time{0}) == ZoneGrab::Take::PassOn);
  }
  if (const std::optional<ZoneGrab::Event> e = ZoneGrab::decodeEvent(line)) {
    const QByteArray written = ZoneGrab::encodeEvent(*e);
    const std::optional<ZoneGrab::Event> again = ZoneGrab::decodeEvent(written);
    FUZZ_CHECK(again && ZoneGrab::encodeEvent(*again) == written);
  }
  return 0;
}
