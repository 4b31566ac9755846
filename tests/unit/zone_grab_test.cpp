// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The grabber that holds the buttons for the edit zones decides every press from the owner's last
// snapshot, lets the buttons go when the owner stops beating or a hold runs out, and reads only
// lines the owner could have written.
#include <gtest/gtest.h>

#include "overlay/zone_grab.h"

using namespace kestrelle;
using namespace std::chrono_literals;
using ZoneGrab::Grabs;
using ZoneGrab::Take;
using ZoneGrab::Time;

namespace {

// Two zones of a bottom Dock that touch at x = 620, the second with a line; edit mode on with Alt.
ZoneGrab::Snapshot altEditing(std::optional<Time> hold = std::nullopt, double ratio = 1.0) {
  return {true, hold, ratio, {{QRectF(600, 820, 20, 60), false}, {QRectF(620, 820, 20, 60), true}}};
}

TEST(ZoneGrab, DecidesEachPressFromTheSnapshotAlone) {
  struct Case {
    const char* what;
    ZoneGrab::Snapshot snapshot;
    Time at;  // since the snapshot, with no beat in between
    int button;
    QPointF pixels;
    bool alt;
    Take take;
  };
  const Case cases[] = {
      {"Alt and the left button on a zone", altEditing(), 0ms, 1, {610, 850}, true, Take::Follow},
      {"the right button on a line's zone", altEditing(), 0ms, 3, {630, 850}, true, Take::Menu},
      {"the right button on an empty zone", altEditing(), 0ms, 3, {610, 850}, true, Take::Swallow},
      {"the middle button on a zone", altEditing(), 0ms, 2, {630, 850}, true, Take::Swallow},
      {"beside the zones", altEditing(), 0ms, 1, {500, 850}, true, Take::PassOn},
      {"a plain press without a hold", altEditing(), 0ms, 1, {610, 850}, false, Take::PassOn},
      {"a plain press during a hold", altEditing(30s), 100ms, 1, {610, 850}, false, Take::Follow},
      {"a plain press just as the hold ran out",
       altEditing(300ms),
       300ms,
       1,
       {610, 850},
       false,
       Take::PassOn},
      {"Alt still held after the hold ran out",
       altEditing(300ms),
       500ms,
       1,
       {610, 850},
       true,
       Take::Follow},
      {"an owner that stopped beating",
       altEditing(),
       ZoneGrab::beatLimit,
       1,
       {610, 850},
       true,
       Take::PassOn},
      {"a hold whose owner stopped beating",
       altEditing(30s),
       ZoneGrab::beatLimit,
       1,
       {610, 850},
       false,
       Take::PassOn},
      {"edit mode off", {}, 0ms, 1, {610, 850}, true, Take::PassOn},
      {"device pixels at twice the points",
       altEditing(std::nullopt, 2.0),
       0ms,
       1,
       {1220, 1700},
       true,
       Take::Follow},
      {"points read as pixels would miss",
       altEditing(std::nullopt, 2.0),
       0ms,
       1,
       {610, 850},
       true,
       Take::PassOn},
  };
  for (const Case& c : cases) {
    ZoneGrab::Grabber g;
    g.receive(c.snapshot, 1000ms);
    EXPECT_EQ(g.press(c.button, c.pixels, c.alt, 1000ms + c.at), c.take) << c.what;
  }
}

// What the grabber holds as time goes by, and when it must look again with no word from the
// owner: never while it holds nothing.
TEST(ZoneGrab, LetsTheButtonsGoWhenTheOwnerFallsSilentOrTheHoldRunsOut) {
  ZoneGrab::Grabber g;
  EXPECT_EQ(g.wanted(0ms), Grabs{});
  EXPECT_EQ(g.nextChange(0ms), std::nullopt) << "an idle grabber sleeps";

  g.receive(altEditing(2s), 0ms);
  EXPECT_EQ(g.wanted(0ms), (Grabs{true, true}));
  EXPECT_EQ(g.nextChange(0ms), ZoneGrab::beatLimit);
  // Beats keep the grabs, each pushing the limit on.
  for (Time t = ZoneGrab::beatInterval; t < 2s; t += ZoneGrab::beatInterval) {
    g.beat(t);
    EXPECT_EQ(g.wanted(t + ZoneGrab::beatInterval - 1ms), (Grabs{true, true})) << t.count();
  }
  g.beat(1750ms);
  EXPECT_EQ(g.nextChange(1800ms), 200ms) << "the hold ends before the beat is due";
  EXPECT_EQ(g.wanted(2s), (Grabs{true, false})) << "the hold ended on time, Alt's grab stays";
  EXPECT_EQ(g.nextChange(2s), 1750ms + ZoneGrab::beatLimit - 2s);
  // The owner stops: within the limit of its last beat nothing is held, and nothing wakes.
  EXPECT_EQ(g.wanted(1750ms + ZoneGrab::beatLimit), Grabs{});
  EXPECT_EQ(g.nextChange(1750ms + ZoneGrab::beatLimit), std::nullopt);
  // It answers again: the grabs come back, the hold's end as it was.
  g.beat(10s);
  EXPECT_EQ(g.wanted(10s), (Grabs{true, false}));

  // Edit mode ended: nothing held, whatever beats may come.
  g.receive({}, 11s);
  g.beat(11200ms);
  EXPECT_EQ(g.wanted(11200ms), Grabs{});
  EXPECT_EQ(g.nextChange(11200ms), std::nullopt);
}

TEST(ZoneGrab, MessagesReadBackAsSent) {
  const ZoneGrab::Snapshot sent{true, 29'750ms, 1.25, altEditing().zones};
  const std::optional<ZoneGrab::OwnerMessage> got =
      ZoneGrab::decodeOwnerLine(ZoneGrab::encodeSnapshot(sent));
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->beat);
  EXPECT_EQ(got->snapshot.withAlt, true);
  EXPECT_EQ(got->snapshot.plainFor, 29'750ms);
  EXPECT_EQ(got->snapshot.pixelRatio, 1.25);
  ASSERT_EQ(got->snapshot.zones.size(), 2u);
  EXPECT_EQ(got->snapshot.zones[1].frame, QRectF(620, 820, 20, 60));
  EXPECT_TRUE(got->snapshot.zones[1].hasLine);
  const std::optional<ZoneGrab::OwnerMessage> off = ZoneGrab::decodeOwnerLine("zones 0 -1 1 0");
  ASSERT_TRUE(off);
  EXPECT_FALSE(off->snapshot.withAlt || off->snapshot.plainFor || !off->snapshot.zones.empty());
  EXPECT_TRUE(ZoneGrab::decodeOwnerLine(ZoneGrab::beatLine())->beat);

  using Kind = ZoneGrab::Event::Kind;
  for (const ZoneGrab::Event& e :
       {ZoneGrab::Event{Kind::Press, 3, {1220.5, 1700}, Take::Menu},
        ZoneGrab::Event{Kind::Move, 0, {-3, 7}}, ZoneGrab::Event{Kind::Release, 1, {4, 5}}}) {
    const std::optional<ZoneGrab::Event> back = ZoneGrab::decodeEvent(ZoneGrab::encodeEvent(e));
    ASSERT_TRUE(back) << ZoneGrab::encodeEvent(e).constData();
    EXPECT_EQ(back->kind, e.kind);
    EXPECT_EQ(back->button, e.button);
    EXPECT_EQ(back->pixels, e.pixels);
    if (e.kind == Kind::Press) {
      EXPECT_EQ(back->take, e.take);
    }
  }
}

TEST(ZoneGrab, LinesTheOwnerNeverWritesAreRefused) {
  for (const char* line :
       {"", "zones", "zones 1 -1 1", "zones 1 -1 1 1 600 820 20 60",
        "zones 1 -1 1 1 600 820 20 60 1 7", "zones 2 -1 1 0", "zones 1 -2 1 0", "zones 1 -1 0 0",
        "zones 1 -1 -1 0", "zones 1 -1 0.01 0", "zones 1 -1 nan 0",
        "zones 1 -1 1 1 nan 820 20 60 1", "zones 1 -1 1 1 600 inf 20 60 1",
        "zones 1 -1 1 1 600 820 -20 60 1", "zones 1 -1 1 1 1e300 820 20 60 1",
        "zones 1 -1 1 99999 ", "zones 1 x 1 0", "beat ", "BEAT"})
    EXPECT_FALSE(ZoneGrab::decodeOwnerLine(line)) << '"' << line << '"';
  for (const char* line : {"", "press", "press 1 2 3", "press 0 1 1 follow", "press 256 1 1 follow",
                           "press 1 1 1 pass", "press 1 1 1 jump", "press 1 nan 1 follow", "move 1",
                           "move 1 2 3", "release 1 2", "release x 1 2", "click 1 1 1"})
    EXPECT_FALSE(ZoneGrab::decodeEvent(line)) << '"' << line << '"';
}

}  // namespace
