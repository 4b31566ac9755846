// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dock/dock_reader.h"
#include "fake_ax.h"

using namespace kestrelle;
using kestrelle::ax::ErrorValue;

namespace {

// An absent list and an empty one both give no keys here, so a test that must tell the two apart
// checks the optional itself.
std::vector<QString> keysOf(const std::optional<std::vector<DockItem>>& items) {
  std::vector<QString> keys;
  if (items)
    for (const DockItem& i : *items) keys.push_back(i.key);
  return keys;
}

}  // namespace

// Three ways to get no answer at all: no Dock, no child that passes as the list, and a Dock whose
// children cannot be read. Callers see nullopt for each, as opposed to the empty vector of a Dock
// that has a list with nothing in it.
TEST(DockReader, AbsentWithoutADockOrItsItemList) {
  FakeAxClient noDock;
  EXPECT_FALSE(DockReader::items(noDock));
  // Without a Dock there is no element to ask, so the reader has to give up before its first
  // request.
  EXPECT_EQ(noDock.requests, 0);

  FakeAxClient noList;
  noList.buildDock();
  // Overwrites the role of every element that has attributes, so whichever child the reader tries,
  // none passes as the list.
  for (auto& [element, attrs] : noList.attributesOf) attrs["AXRole"] = QString("AXGroup");
  EXPECT_FALSE(DockReader::items(noList));

  FakeAxClient noChildren;
  noChildren.buildDock();
  // Failures are set per element and attribute. The same attribute failing on the list instead of
  // the app gives an empty result, not an absent one.
  noChildren.failing[*noChildren.app].insert("AXChildren");
  EXPECT_FALSE(DockReader::items(noChildren));
}

TEST(DockReader, PassesOverChildrenWhoseRoleDoesNotRead) {
  FakeAxClient ax;
  const auto list = ax.buildDock();
  ax.addItem(list, "Finder", "AXApplicationDockItem", {0, 850, 50, 50},
             "file:///System/Library/CoreServices/Finder.app/");
  // A first candidate whose role fails, and one whose role is not a string, both before the list.
  const auto failing = ax.add(*ax.app);
  const auto numeric = ax.add(*ax.app);
  auto& kids = ax.childrenOf[*ax.app];
  // The right side copies the two original children before the assignment replaces the vector, so
  // reading kids inside its own new value works. Both unreadable children now come before the real
  // list, and a reader that stopped at the first bad role would find nothing.
  kids = {failing, numeric, kids[0], kids[1]};
  ax.failing[failing].insert("AXRole");
  ax.attributesOf[numeric]["AXRole"] = QPointF(1, 2);
  // A second list after the first is never looked at.
  const auto later = ax.add(*ax.app);
  // This list has no items, so a reader that took the last match instead of the first would return
  // no keys and fail below.
  ax.attributesOf[later]["AXRole"] = QString("AXList");

  EXPECT_EQ(keysOf(DockReader::items(ax)),
            (std::vector<QString>{"/System/Library/CoreServices/Finder.app"}));
}

TEST(DockReader, EmptyListIsEmptyNotAbsent) {
  FakeAxClient ax;
  ax.buildDock();
  const auto items = DockReader::items(ax);
  ASSERT_TRUE(items);
  EXPECT_TRUE(items->empty());

  // A list whose children cannot be read reads the same way.
  FakeAxClient failing;
  const auto list = failing.buildDock();
  failing.addItem(list, "Finder", "", {0, 0, 50, 50});
  // The list does hold an item, so the empty result comes from the failed read and not from an
  // empty Dock.
  failing.failing[list].insert("AXChildren");
  ASSERT_TRUE(DockReader::items(failing));
  EXPECT_TRUE(DockReader::items(failing)->empty());
}

// Each of the six broken items fails in its own way and is dropped alone. A, C and I, which lie
// between and around them, must survive in their order.
TEST(DockReader, SkipsItemsWithoutPositionOrSizeAndKeepsTheOrder) {
  FakeAxClient ax;
  const auto list = ax.buildDock();
  ax.addItem(list, "A", "", {0, 0, 50, 50});
  const auto noPosition = ax.addItem(list, "B", "", {60, 0, 50, 50});
  ax.addItem(list, "C", "", {120, 0, 50, 50});
  const auto noSize = ax.addItem(list, "D", "", {180, 0, 50, 50});
  const auto wrongKind = ax.addItem(list, "E", "", {240, 0, 50, 50});
  const auto tooFew = ax.addItem(list, "F", "", {300, 0, 50, 50});
  const auto tooMany = ax.addItem(list, "G", "", {360, 0, 50, 50});
  const auto callFails = ax.addItem(list, "H", "", {420, 0, 50, 50});
  ax.addItem(list, "I", "", {480, 0, 50, 50});
  // The request succeeds, but an error stands in the place of this one value. The next item lacks
  // the attribute altogether, and both count as having no usable frame.
  ax.attributesOf[noPosition]["AXPosition"] = ErrorValue{};
  ax.attributesOf[noSize].remove("AXSize");
  ax.attributesOf[wrongKind]["AXPosition"] = QSizeF(1, 1);  // a size where a point belongs
  // An item carries five attributes in these tests: position, size, title, subrole and URL. With 4
  // or 6 values in the answer there is no telling which value belongs to which attribute, so the
  // whole item goes.
  ax.wrongCount[tooFew] = 4;
  ax.wrongCount[tooMany] = 6;
  // The star fails the item's request as a whole instead of a single attribute in it.
  ax.failing[callFails].insert("*");

  const auto items = DockReader::items(ax);
  EXPECT_EQ(keysOf(items), (std::vector<QString>{"title:A", "title:C", "title:I"}));
  ASSERT_EQ(items->size(), 3u);
  // Index 1 is C, whose frame starts at 120. Had the dropped B left its place behind, the frame
  // would start at 60 or belong to another key.
  EXPECT_EQ(items->at(1).frame, QRectF(120, 0, 50, 50));
}

TEST(DockReader, SkipsItemsWhoseFrameNoScreenCouldHold) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    QRectF frame;
    bool kept;
  };
  // Each of the four numbers is tested with a value that is not finite and with one of magnitude
  // 1e12, in either sign. The accepted rows show that 30000 and negative origins are still fine;
  // where exactly the limit lies between 30000 and 1e12 is not fixed here.
  const std::vector<Row> rows = {
      {{nan, 850, 50, 50}, false},
      {{0, inf, 50, 50}, false},
      {{0, 850, -inf, 50}, false},
      {{0, 850, 50, nan}, false},
      {{1e12, 850, 50, 50}, false},
      {{0, -1e12, 50, 50}, false},
      {{0, 850, 1e12, 50}, false},
      {{0, 850, 50, -1e12}, false},
      // A Dock on a screen left of or far beyond the primary one, and a zero-sized item.
      {{-3000, 850, 50, 50}, true},
      {{30000, 20000, 50, 50}, true},
      {{0, 0, 0, 0}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.frame.x() << ' ' << row.frame.y() << ' '
                                      << row.frame.width() << ' ' << row.frame.height());
    FakeAxClient ax;
    const auto list = ax.buildDock();
    // Good items on both sides of the tested one show that a bad frame costs only its own item and
    // does not end the walk through the list.
    ax.addItem(list, "A", "", {0, 850, 50, 50});
    ax.addItem(list, "B", "", row.frame);
    ax.addItem(list, "C", "", {120, 850, 50, 50});
    const auto expected = row.kept ? std::vector<QString>{"title:A", "title:B", "title:C"}
                                   : std::vector<QString>{"title:A", "title:C"};
    EXPECT_EQ(keysOf(DockReader::items(ax)), expected);
  }
}

// A file URL gives its path as the key, percent-decoded, without the trailing slash and with dot
// segments resolved, so "Utilities/../Mail.app" and "Mail.app" name one item. Without a URL the
// key is "title:" plus the title, a prefix that keeps it from being taken for a path.
TEST(DockReader, KeysFromUrlsOrTitles) {
  FakeAxClient ax;
  const auto list = ax.buildDock();
  ax.addItem(list, "Safari", "AXApplicationDockItem", {0, 0, 50, 50},
             "file:///Applications/Safari.app/");
  ax.addItem(list, "Code", "AXApplicationDockItem", {0, 0, 50, 50},
             "file:///Applications/Visual%20Studio%20Code.app/");
  ax.addItem(list, "Mail", "AXApplicationDockItem", {0, 0, 50, 50},
             "file:///Applications/Utilities/../Mail.app");
  ax.addItem(list, "Weather", "AXApplicationDockItem", {0, 0, 50, 50});
  // An item without title or URL is still kept, under the bare key "title:". Keys are therefore
  // not unique: the last item of this list ends up with the same one.
  ax.addItem(list, "", "", {0, 0, 50, 50});
  // A URL that names no file (a Plank docklet) is its own key, never a path or a title.
  ax.addItem(list, "clock", "", {0, 0, 50, 50}, "docklet://clock");
  const auto notAString = ax.addItem(list, "", "", {0, 0, 50, 50});
  // Values of the wrong kind in title, subrole and URL count as missing and leave the item in the
  // list, unlike a wrong position or size, which drops it.
  ax.attributesOf[notAString]["AXTitle"] = QPointF(0, 0);
  ax.attributesOf[notAString]["AXSubrole"] = QSizeF(0, 0);
  ax.attributesOf[notAString]["AXURL"] = QString("file:///Applications/Text.app");  // not a URL

  const auto items = DockReader::items(ax);
  ASSERT_TRUE(items);
  EXPECT_EQ(keysOf(items),
            (std::vector<QString>{"/Applications/Safari.app",
                                  "/Applications/Visual Studio Code.app", "/Applications/Mail.app",
                                  "title:Weather", "title:", "docklet://clock", "title:"}));
  EXPECT_EQ(items->at(0).path, "/Applications/Safari.app");
  EXPECT_EQ(items->at(0).title, "Safari");
  EXPECT_EQ(items->at(3).path, std::nullopt);
  EXPECT_EQ(items->at(3).title, "Weather");
  // Having a key other than a title does not mean having a path: the docklet's key is its URL, and
  // path stays empty.
  EXPECT_EQ(items->at(5).path, std::nullopt);
  EXPECT_EQ(items->at(6).title, "");
  EXPECT_EQ(items->at(6).subrole, "");
  EXPECT_EQ(items->at(6).path, std::nullopt);
}

TEST(DockReader, KeepsSeparatorsAndSpacers) {
  FakeAxClient ax;
  const auto list = ax.buildDock();
  ax.addItem(list, "Mail", "AXApplicationDockItem", {0, 0, 50, 50},
             "file:///Applications/Mail.app/");
  // Neither this spacer nor the separator after it has a title or URL, so both get the key
  // "title:" and only the subrole tells them apart.
  ax.addItem(list, "", kSpacerSubrole, {60, 0, 50, 50});
  ax.addItem(list, "", kSeparatorSubrole, {120, 0, 10, 50});
  ax.addItem(list, "Downloads", "AXFolderDockItem", {140, 0, 50, 50},
             "file:///Users/me/Downloads/");

  const auto items = DockReader::items(ax);
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 4u);
  EXPECT_TRUE(items->at(1).isSpacer());
  EXPECT_FALSE(items->at(1).isSeparator());
  EXPECT_EQ(items->at(1).key, "title:");
  EXPECT_TRUE(items->at(2).isSeparator());
  // A folder is keyed by its path just as an app is; the subrole plays no part in the key.
  EXPECT_EQ(items->at(3).key, "/Users/me/Downloads");
}

// The cost is 2 + r + n requests: the app's children and the list's children, one role for each
// child up to and including the list, and one request for each item that fetches all its
// attributes together.
TEST(DockReader, MakesTwoPlusRolesPlusItemsRequests) {
  FakeAxClient ax;
  const auto list = ax.buildDock();  // the list is the second child: r = 2
  for (int i = 0; i < 7; ++i) ax.addItem(list, QString("App%1").arg(i), "", {60.0 * i, 0, 50, 50});
  // Children after the list cost nothing.
  ax.attributesOf[ax.add(*ax.app)]["AXRole"] = QString("AXMenu");

  const auto items = DockReader::items(ax);
  ASSERT_TRUE(items);
  EXPECT_EQ(items->size(), 7u);
  // With r = 2 and n = 7 that makes 11. Reading five attributes of each item one by one would make
  // it 39.
  EXPECT_EQ(ax.requests, 2 + 2 + 7);
}
