// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QPointF>
#include <chrono>
#include <optional>
#include <vector>

#include "overlay/zone_press.h"

// The buttons held for the edit zones over a Dock whose shell takes the pointer (ZonePress), held
// by a small process of our own beside the program rather than by the program itself: the X
// server freezes every client's pointer at each press until the holder lets it go, so the holder
// must answer whatever the program's own thread is doing (a slow call, a debugger, a stop). The
// program (the owner) sends what the holder (the grabber) decides from: the zones shown, whether
// Alt's presses or also plain ones are held, and for how long; and it beats while it holds them.
// A grabber that hears no beat lets the buttons go until it does. These are its rules, and the
// one-line messages both sides exchange.
namespace kestrelle::ZoneGrab {

using Time = std::chrono::milliseconds;

// The owner's beat while the buttons are held, and how long the grabber waits for the next before
// it takes the owner for stalled: long enough for a busy moment of the owner's thread (a read of
// the Dock may take a few hundred milliseconds), short enough that nobody's pointer waits long on
// a program that no longer answers.
inline constexpr Time beatInterval{250};
inline constexpr Time beatLimit{800};

struct Snapshot {
  bool withAlt = false;          // Alt's presses held: edit mode is on
  std::optional<Time> plainFor;  // presses with no key held too, for this long from now (a hold)
  double pixelRatio = 1.0;       // the screen's device pixels per point
  std::vector<ZonePress::Zone> zones;  // the zones shown, in the desktop's coordinates
};

// What becomes of a press.
enum class Take {
  PassOn,   // replayed to the window under the pointer, untouched
  Follow,   // kept, with the pointer's moves and the button's release: a gesture
  Menu,     // kept, and the pointer let go at once: the line's menu takes it
  Swallow,  // kept, and nothing more: the Dock under the zone must not act on it
};

// Which passive grabs the grabber holds.
struct Grabs {
  bool withAlt = false;
  bool plain = false;
  bool operator==(const Grabs&) const = default;
};

// The grabber's side: what it was last told and when it last heard the owner. Times are a steady
// clock's, from any fixed point.
class Grabber {
 public:
  // A snapshot from the owner, just received; it counts as a beat.
  void receive(const Snapshot& snapshot, Time now);
  void beat(Time now) { lastBeat_ = now; }
  // The owner beat within the limit.
  bool ownerAnswers(Time now) const;
  // The grabs to hold now: none while the owner does not answer, plain presses only until the
  // hold runs out, without a word from the owner.
  Grabs wanted(Time now) const;
  // How long until wanted() may change with no message from the owner; nothing while nothing is
  // held, so an idle grabber sleeps until the owner speaks.
  std::optional<Time> nextChange(Time now) const;
  // A press at the pointer's place in device pixels, with Alt held or not.
  Take press(int button, QPointF pixels, bool alt, Time now) const;

 private:
  Snapshot snapshot_;
  std::optional<Time> lastBeat_;
  std::optional<Time> plainUntil_;
};

// Messages, one line each, without the newline. Owner to grabber: a snapshot, or a beat.
QByteArray encodeSnapshot(const Snapshot& snapshot);
inline QByteArray beatLine() {
  return QByteArrayLiteral("beat");
}
struct OwnerMessage {
  bool beat = false;  // a beat alone; otherwise `snapshot`
  Snapshot snapshot;
};
std::optional<OwnerMessage> decodeOwnerLine(QByteArrayView line);

// Grabber to owner: what became of a press it kept, the pointer's moves and the release.
struct Event {
  enum class Kind { Press, Move, Release };
  Kind kind = Kind::Press;
  int button = 0;            // presses and releases
  QPointF pixels;            // the pointer, in device pixels
  Take take = Take::Follow;  // presses
};
QByteArray encodeEvent(const Event& event);
std::optional<Event> decodeEvent(QByteArrayView line);

}  // namespace kestrelle::ZoneGrab
