// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The rules of a gesture on an edit zone: what a drag shows and what a release commits.
#include <gtest/gtest.h>

#include "overlay/gesture.h"

using namespace kestrelle;
using Kind = Gesture::Commit::Kind;

namespace {

Gap gapAt(const QString& key, double center) {
  Gap g;
  g.leftKey = key;
  g.center = center;
  g.crossMin = 841;
  g.crossSpan = 59;
  return g;
}

// Gaps A|B|C|D of a bottom Dock, 50 points apart.
const std::vector<Gap> kGaps = {gapAt("A", 100), gapAt("B", 150), gapAt("C", 200), gapAt("D", 250)};

Drag lineDrag(const QString& from, bool moved, bool removing = false) {
  Drag d;
  d.fromKey = from;
  d.addKey = from;
  d.start = QPointF(150, 30);
  d.moved = moved;
  d.removing = removing;
  return d;
}

Drag emptyZone(const QString& key) {
  Drag d;
  d.addKey = key;
  d.start = QPointF(150, 30);
  return d;
}

QSet<QString> set(std::initializer_list<QString> keys) {
  return QSet<QString>(keys);
}

}  // namespace

TEST(GestureCommit, Table) {
  struct Case {
    const char* name;
    Drag drag;
    double pointerX;
    QSet<QString> lines;
    Kind kind;
    QSet<QString> after;
    QString from;
    QString to;
  };
  const Case cases[] = {
      {"a click on an empty zone adds its line", emptyZone("C"), 200, set({"A"}), Kind::Add,
       set({"A", "C"}), "", "C"},
      {"released far away, still the pressed gap", emptyZone("C"), 900, set({}), Kind::Add,
       set({"C"}), "", "C"},
      {"a click on a line changes nothing", lineDrag("B", false), 150, set({"B"}), Kind::None,
       set({"B"}), "", ""},
      {"a still press off the Dock never removes", lineDrag("B", false), 400, set({"B"}),
       Kind::None, set({"B"}), "", ""},
      {"moves to the nearest gap", lineDrag("B", true), 207, set({"B", "D"}), Kind::Move,
       set({"C", "D"}), "B", "C"},
      {"a tie goes to the earlier gap", lineDrag("A", true), 175, set({"A"}), Kind::Move,
       set({"B"}), "A", "B"},
      {"beyond the last gap picks it", lineDrag("A", true), 5000, set({"A"}), Kind::Move,
       set({"D"}), "A", "D"},
      {"dropped on its own gap", lineDrag("B", true), 160, set({"B"}), Kind::None, set({"B"}), "",
       ""},
      {"dropped on a gap that has a line", lineDrag("B", true), 250, set({"B", "D"}), Kind::None,
       set({"B", "D"}), "", ""},
      {"removal wins over movement", lineDrag("B", true, true), 250, set({"B", "C"}), Kind::Remove,
       set({"C"}), "B", ""},
      {"removal without movement", lineDrag("B", false, true), 150, set({"B"}), Kind::Remove,
       set({}), "B", ""},
  };
  for (const Case& c : cases) {
    const Gesture::Commit got =
        Gesture::commit(c.drag, QPointF(c.pointerX, 30), kGaps, /*horizontal=*/true, c.lines);
    EXPECT_EQ(got.kind, c.kind) << c.name;
    EXPECT_EQ(got.lines, c.after) << c.name;
    EXPECT_EQ(got.from, c.from) << c.name;
    EXPECT_EQ(got.to, c.to) << c.name;
  }
}

TEST(GestureCommit, NoGapsCommitNoMove) {
  const Gesture::Commit got =
      Gesture::commit(lineDrag("B", true), QPointF(150, 30), {}, true, set({"B"}));
  EXPECT_EQ(got.kind, Kind::None);
  EXPECT_EQ(got.lines, set({"B"}));
}

TEST(GestureCommit, AVerticalDockDropsAlongY) {
  // The gaps of a left Dock stand along y, in the same space as the pointer: y 210 is nearest C.
  const Gesture::Commit got = Gesture::commit(lineDrag("A", true), QPointF(40, 210), kGaps,
                                              /*horizontal=*/false, set({"A"}));
  EXPECT_EQ(got.kind, Kind::Move);
  EXPECT_EQ(got.to, "C");
  // The pointer's x plays no part: far right of the Dock, y 140 is still nearest B.
  EXPECT_EQ(Gesture::commit(lineDrag("A", true), QPointF(900, 140), kGaps, false, set({"A"})).to,
            "B");
}

// Two monitors one above the other, a bottom dock on each with its gaps at the same x: a line
// taken from the lower dock moves to a gap of that dock, never to the upper dock's gap that lies
// as near along x.
TEST(GestureCommit, ALineMovesWithinItsOwnDock) {
  std::vector<Gap> gaps;
  for (int dock : {0, 1}) {
    for (Gap g : {gapAt("A", 100), gapAt("B", 150), gapAt("C", 200)}) {
      g.dock = dock;
      g.crossMin += 900 * dock;
      gaps.push_back(g);
    }
  }
  Gap pressed = gaps[3];  // A on the lower dock
  Drag drag = Gesture::begin(pressed, /*hasLine=*/true, QPointF(100, 1770));
  EXPECT_EQ(drag.dock, 1);
  drag.moved = true;
  // Nearest B along x: the upper dock's B comes first in the list.
  const Gesture::Commit got = Gesture::commit(drag, QPointF(155, 1770), gaps, true, set({"A"}));
  EXPECT_EQ(got.kind, Kind::Move);
  EXPECT_EQ(got.to, "B");
  // A dock with no other gap: the line stays.
  const std::vector<Gap> alone = {gaps[0], gaps[1], gaps[3]};
  EXPECT_EQ(Gesture::commit(drag, QPointF(155, 1770), alone, true, set({"A"})).kind, Kind::None);
}

TEST(GestureFollow, MovesAlongTheDockClampedAndDimsPastThirtyPoints) {
  // A Dock from x 100 to 300 and y 0 to 59; the line window is 10 x 55 at x 145.
  const QRectF dock(100, 0, 200, 59);
  const QRectF window(145, 2, 10, 55);
  const Drag d = lineDrag("B", false);

  struct Case {
    QPointF pointer;
    bool moved;
    bool removing;
    QPointF origin;
  };
  const Case cases[] = {
      {{153, 30}, false, false, {148, 2}},   // 3 points: not yet moved, but the window follows
      {{150, 33.1}, true, false, {145, 2}},  // just past 3 points
      {{40, 30}, true, false, {95, 2}},      // clamped to the Dock's left end
      {{900, 30}, true, false, {295, 2}},    // and to its right end
      {{200, 89}, true, false, {195, 2}},    // 30 points off the Dock: not yet
      {{200, 90}, true, true, {195, 2}},     // 31 points off: marked for removal
      {{200, -32}, true, true, {195, 2}},    // the other side counts too
  };
  for (const Case& c : cases) {
    const Gesture::Follow f = Gesture::follow(d, c.pointer, dock, true, window);
    EXPECT_EQ(f.moved, c.moved) << c.pointer.x() << "," << c.pointer.y();
    EXPECT_EQ(f.removing, c.removing) << c.pointer.x() << "," << c.pointer.y();
    EXPECT_EQ(f.windowOrigin, c.origin) << c.pointer.x() << "," << c.pointer.y();
    EXPECT_EQ(f.alpha, c.removing ? 0.25 : 1.0);
  }

  // Once moved, a drag stays moved even back at its start.
  EXPECT_TRUE(Gesture::follow(lineDrag("B", true), d.start, dock, true, window).moved);
}

TEST(GestureFollow, AVerticalDockSlidesTheLineAlongY) {
  const QRectF dock(0, 100, 59, 400);
  const QRectF window(2, 295, 55, 10);
  const Gesture::Follow f =
      Gesture::follow(lineDrag("B", false), QPointF(95, 700), dock, false, window);
  EXPECT_EQ(f.windowOrigin, QPointF(2, 495));  // clamped to the Dock's far end
  EXPECT_TRUE(f.removing);                     // 36 points right of the Dock
}

TEST(GestureBegin, RecordsTheGapAndWhetherItHadALine) {
  const Drag line = Gesture::begin(kGaps[1], true, QPointF(150, 30));
  EXPECT_EQ(line.fromKey, QString("B"));
  EXPECT_EQ(line.addKey, "B");
  EXPECT_FALSE(line.moved || line.removing);
  EXPECT_FALSE(Gesture::begin(kGaps[1], false, QPointF(150, 30)).fromKey);
}
