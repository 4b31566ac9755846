// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "overlay/zone_grab.h"

#include <QList>
#include <algorithm>
#include <cmath>

namespace kestrelle::ZoneGrab {
namespace {

// More zones than any Dock has gaps: a line that claims more is not the owner's.
constexpr qsizetype kMaxZones = 4096;
// Beyond any screen: a coordinate past it is garbage, never a place.
constexpr double kMaxCoordinate = 1e6;

// Seventeen significant digits bring any finite double back from text unchanged, so the grabber
// tests a press against the very frames the owner sent.
QByteArray number(double v) {
  return QByteArray::number(v, 'g', 17);
}

// The text "inf" or "nan" can parse as a double, so a successful parse is not enough and the value
// must also be finite. The limit applies to both signs, as a screen left of the origin has
// negative coordinates.
std::optional<double> real(QByteArrayView text, double limit = kMaxCoordinate) {
  bool ok = false;
  const double v = text.toDouble(&ok);
  if (!ok || !std::isfinite(v) || std::abs(v) > limit) return std::nullopt;
  return v;
}

// Both bounds are inclusive. An empty field, as a doubled space makes, fails to parse and is
// refused.
std::optional<qlonglong> integer(QByteArrayView text, qlonglong min, qlonglong max) {
  bool ok = false;
  const qlonglong v = text.toLongLong(&ok);
  if (!ok || v < min || v > max) return std::nullopt;
  return v;
}

// These words are the wire form. takeNamed() compares against them instead of keeping its own
// list, so encoder and decoder cannot drift apart.
QByteArray takeName(Take take) {
  switch (take) {
    case Take::PassOn:
      return "pass";
    case Take::Follow:
      return "follow";
    case Take::Menu:
      return "menu";
    case Take::Swallow:
      return "swallow";
  }
  return "pass";
}

// PassOn is left out on purpose: only a kept press is reported, so an event that says "pass" is
// refused.
std::optional<Take> takeNamed(QByteArrayView name) {
  for (Take t : {Take::Follow, Take::Menu, Take::Swallow}) {
    if (name == takeName(t)) return t;
  }
  return std::nullopt;
}

}  // namespace

void Grabber::receive(const Snapshot& snapshot, Time now) {
  snapshot_ = snapshot;
  // Cleared first, so a snapshot without plainFor ends a hold that an earlier one began.
  plainUntil_.reset();
  // The message carries a duration and the deadline is made from the receiver's own clock, so the
  // two processes need not share one. Received at 1000 ms, a hold of 500 ms ends at 1500.
  if (snapshot.plainFor) plainUntil_ = now + *snapshot.plainFor;
  lastBeat_ = now;
}

bool Grabber::ownerAnswers(Time now) const {
  // False before the first message, and false again once exactly beatLimit has passed.
  return lastBeat_ && now - *lastBeat_ < beatLimit;
}

Grabs Grabber::wanted(Time now) const {
  // The snapshot is kept through the silence, so a later beat alone brings the Alt grab back, and
  // the plain one too if its deadline is still ahead.
  if (!ownerAnswers(now)) return {};
  return {snapshot_.withAlt, plainUntil_ && now < *plainUntil_};
}

std::optional<Time> Grabber::nextChange(Time now) const {
  const Grabs held = wanted(now);
  if (held == Grabs{}) return std::nullopt;
  // Something is held, so the owner answers and lastBeat_ has a value; in the same way held.plain
  // below implies plainUntil_. With a beat at 1000 ms, a hold until 1500 and now at 1200, next
  // goes from 1800 to 1500 and the result is 300 ms.
  Time next = *lastBeat_ + beatLimit;
  if (held.plain && *plainUntil_ < next) next = *plainUntil_;
  return std::max(Time{0}, next - now);
}

Take Grabber::press(int button, QPointF pixels, bool alt, Time now) const {
  // A press that was on its way as the grab ended, or that no grab of ours should have had.
  const Grabs held = wanted(now);
  // Each kind of press needs its own grab: a plain hold does not cover a press with Alt, nor the
  // reverse.
  if (!(alt ? held.withAlt : held.plain)) return Take::PassOn;
  // The zones are in the desktop's coordinates, so the pointer must be converted before the
  // lookup: pixel 300 at a ratio of 2 is point 150.
  const QPointF pos = ZonePress::fromDevicePixels(pixels, snapshot_.pixelRatio);
  switch (ZonePress::decide(button, pos, snapshot_.zones).action) {
    case ZonePress::Action::PassOn:
      return Take::PassOn;
    case ZonePress::Action::Gesture:
      return Take::Follow;
    case ZonePress::Action::Menu:
      return Take::Menu;
    case ZonePress::Action::Swallow:
      return Take::Swallow;
  }
  return Take::PassOn;
}

QByteArray encodeSnapshot(const Snapshot& s) {
  // Five header fields, then five for each zone: "zones 1 -1 2 1 100 900 10 60 0" is Alt held, no
  // plain hold, ratio 2 and one zone without a line. The -1 means no hold, since 0 is a valid
  // duration. decodeOwnerLine() reads the fields by position, so both must change together.
  QByteArray out = "zones " + QByteArray(s.withAlt ? "1" : "0") + ' ' +
                   QByteArray::number(s.plainFor ? qlonglong(s.plainFor->count()) : -1) + ' ' +
                   number(s.pixelRatio) + ' ' + QByteArray::number(qlonglong(s.zones.size()));
  for (const ZonePress::Zone& z : s.zones) {
    out += ' ' + number(z.frame.x()) + ' ' + number(z.frame.y()) + ' ' + number(z.frame.width()) +
           ' ' + number(z.frame.height()) + ' ' + (z.hasLine ? '1' : '0');
  }
  return out;
}

std::optional<OwnerMessage> decodeOwnerLine(QByteArrayView line) {
  if (line == beatLine()) return OwnerMessage{true, {}};
  const QList<QByteArray> f = line.toByteArray().split(' ');
  // Checked before any header field is indexed, as the line may hold fewer.
  if (f.size() < 5 || f[0] != "zones") return std::nullopt;
  OwnerMessage m;
  const std::optional<qlonglong> alt = integer(f[1], 0, 1);
  // A hold lasts half a minute; a day is far past anything the owner sends.
  const std::optional<qlonglong> plain = integer(f[2], -1, 86'400'000);
  // No screen has fewer than a sixteenth of a pixel per point, nor more than 64.
  const std::optional<double> ratio = real(f[3], 64);
  const std::optional<qlonglong> count = integer(f[4], 0, kMaxZones);
  // The field count must match exactly, so two zones need 15 fields and the loop below never reads
  // past the end. The test of count comes before its use in the sum, and kMaxZones keeps the
  // product small.
  if (!alt || !plain || !ratio || !(*ratio >= 1.0 / 16) || !count || f.size() != 5 + *count * 5)
    return std::nullopt;
  m.snapshot.withAlt = *alt == 1;
  if (*plain >= 0) m.snapshot.plainFor = Time(*plain);
  m.snapshot.pixelRatio = *ratio;
  for (qlonglong i = 0; i < *count; ++i) {
    const qsizetype at = 5 + i * 5;
    const std::optional<double> x = real(f[at]), y = real(f[at + 1]), w = real(f[at + 2]),
                                h = real(f[at + 3]);
    const std::optional<qlonglong> hasLine = integer(f[at + 4], 0, 1);
    // One bad zone refuses the whole line rather than yielding a partial snapshot. A width or
    // height of zero passes, but such a frame holds no point.
    if (!x || !y || !w || !h || *w < 0 || *h < 0 || !hasLine) return std::nullopt;
    m.snapshot.zones.push_back({QRectF(*x, *y, *w, *h), *hasLine == 1});
  }
  return m;
}

QByteArray encodeEvent(const Event& e) {
  const QByteArray at = number(e.pixels.x()) + ' ' + number(e.pixels.y());
  switch (e.kind) {
    case Event::Kind::Press:
      return "press " + QByteArray::number(e.button) + ' ' + at + ' ' + takeName(e.take);
    case Event::Kind::Move:
      return "move " + at;
    case Event::Kind::Release:
      return "release " + QByteArray::number(e.button) + ' ' + at;
  }
  return {};
}

std::optional<Event> decodeEvent(QByteArrayView line) {
  // Splitting gives at least one field even for an empty line, so f[0] exists.
  const QList<QByteArray> f = line.toByteArray().split(' ');
  Event e;
  // The index of the field just before x: 1 for a press or release, whose button comes first, and
  // 0 for a move, which has none.
  qsizetype at = 1;
  if (f[0] == "press" && f.size() == 5) {
    e.kind = Event::Kind::Press;
  } else if (f[0] == "release" && f.size() == 4) {
    e.kind = Event::Kind::Release;
  } else if (f[0] == "move" && f.size() == 3) {
    e.kind = Event::Kind::Move;
    at = 0;
  } else {
    return std::nullopt;
  }
  if (e.kind != Event::Kind::Move) {
    // X numbers buttons 1 to 255.
    const std::optional<qlonglong> button = integer(f[1], 1, 255);
    if (!button) return std::nullopt;
    e.button = int(*button);
  }
  const std::optional<double> x = real(f[at + 1]), y = real(f[at + 2]);
  if (!x || !y) return std::nullopt;
  e.pixels = QPointF(*x, *y);
  // Only a press carries a take; the other kinds keep the default of Event.
  if (e.kind == Event::Kind::Press) {
    const std::optional<Take> take = takeNamed(f[4]);
    if (!take) return std::nullopt;
    e.take = *take;
  }
  return e;
}

}  // namespace kestrelle::ZoneGrab
