// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "dock/item_key.h"
#include "overlay/geometry.h"
#include "platform/cinnamon/cinnamon_items.h"
#include "platform/cinnamon/cinnamon_reply.h"
#include "platform/cinnamon/cinnamon_settings.h"

using namespace kestrelle;
using namespace kestrelle::Cinnamon;

namespace {

// What Cinnamon 5.6 answered on Xvfb for a bottom panel 40 px high with two pinned apps: floats
// a few millionths off their pixels, as the stage reports them.
const QByteArray kBottom40 = R"([{"panel":1,"side":2,"buttons":[
 {"app":"mail.desktop","pinned":true,"shown":true,
  "box":[52.00000762939453,859.9999389648438,37.99999237060547,40],
  "icon":[55.00004577636719,863.9999389648438,32,32]},
 {"app":"web.desktop","pinned":true,"shown":true,
  "box":[92.00003051757812,859.9999389648438,37.99998474121094,40],
  "icon":[95.00006866455078,863.9999389648438,31.99999237060547,32]}]}])";

// The same on a left panel 56 px wide: buttons 3 px apart, the icon flush with the button along.
const QByteArray kLeft56 = R"([{"panel":1,"side":3,"buttons":[
 {"app":"mail.desktop","pinned":true,"shown":true,
  "box":[0.0000858306884765625,54,55.999977111816406,48],
  "icon":[4.000053405761719,54,47.99995422363281,48]},
 {"app":"web.desktop","pinned":true,"shown":true,
  "box":[0.0000858306884765625,105,55.999977111816406,48],
  "icon":[4.000053405761719,105,47.99995422363281,48]}]}])";

// Cinnamon 6.4.10's answer for a bottom panel 40 px high: the same shape, the buttons 6 px apart.
const QByteArray kBottom40Cinnamon64 = R"([{"panel":1,"side":2,"buttons":[
 {"app":"mail.desktop","pinned":true,"shown":true,
  "box":[57.00007629394531,859.9999389648438,37.99999237060547,40],
  "icon":[60.000030517578125,862.9999389648438,32,32]},
 {"app":"web.desktop","pinned":true,"shown":true,
  "box":[101.00006103515625,859.9999389648438,38,40],
  "icon":[104.00001525878906,862.9999389648438,32.00004577636719,32]}]}])";

QByteArray withButton(const QByteArray& button) {
  return R"([{"panel":1,"side":2,"buttons":[)" + button + "]}]";
}

const QByteArray kGoodButton =
    R"({"app":"a.desktop","pinned":true,"shown":true,"box":[0,0,38,40],"icon":[3,4,32,32]})";

}  // namespace

TEST(CinnamonReply, ReadsWhatCinnamonAnswers) {
  QString fault;
  const auto lists = decodeLists(kBottom40, &fault);
  ASSERT_TRUE(lists) << fault.toStdString();
  ASSERT_EQ(lists->size(), 1u);
  const WindowList& list = lists->front();
  EXPECT_EQ(list.panel, 1);
  EXPECT_EQ(list.side, Side::Bottom);
  ASSERT_EQ(list.buttons.size(), 2u);
  EXPECT_EQ(list.buttons[0].app, "mail.desktop");
  EXPECT_TRUE(list.buttons[0].pinned);
  EXPECT_TRUE(list.buttons[0].shown);
  // The stage's float noise settles on the pixel.
  EXPECT_EQ(list.buttons[0].box, QRectF(52, 860, 38, 40));
  EXPECT_EQ(list.buttons[1].icon, QRectF(95, 864, 32, 32));
  // No grouped window list at all is an answer too: a panel without one.
  EXPECT_EQ(decodeLists("[]"), std::vector<WindowList>{});
  // A list on no panel yet, with no buttons.
  EXPECT_EQ(decodeLists(R"([{"panel":-1,"side":3,"buttons":[]}])"),
            (std::vector<WindowList>{{-1, Side::Left, {}}}));
  // Fields the host does not ask for are passed over.
  EXPECT_TRUE(decodeLists(withButton(R"({"app":"a","pinned":false,"shown":false,"x":"?",)"
                                     R"("box":[0,0,1,1],"icon":[0,0,0,0]})")));
}

TEST(CinnamonReply, AnythingElseIsNoDock) {
  QByteArray many = "[";
  for (int i = 0; i <= kMaxButtons; ++i) many += (i ? "," : "") + kGoodButton;
  many += "]";
  QByteArray lists = "[";
  for (int i = 0; i <= kMaxLists; ++i)
    lists += QByteArray(i ? "," : "") + R"({"panel":1,"side":2,"buttons":[]})";
  lists += "]";
  const QByteArray rows[] = {
      // Not JSON, or not the array asked for.
      "",
      "null",
      "true",
      "{}",
      R"("[]")",
      "[",
      R"([{"panel":1,"side":2,"buttons":[]}])" + QByteArray(" trailing"),
      // A list of the wrong shape.
      "[1]",
      "[[]]",
      R"([{"side":2,"buttons":[]}])",
      R"([{"panel":1,"buttons":[]}])",
      R"([{"panel":1,"side":2}])",
      R"([{"panel":"1","side":2,"buttons":[]}])",
      R"([{"panel":1.5,"side":2,"buttons":[]}])",
      R"([{"panel":1,"side":4,"buttons":[]}])",
      R"([{"panel":1,"side":-1,"buttons":[]}])",
      R"([{"panel":1,"side":null,"buttons":[]}])",
      R"([{"panel":1e300,"side":2,"buttons":[]}])",
      R"([{"panel":1,"side":2,"buttons":{}}])",
      // Too many of them.
      lists,
      R"([{"panel":1,"side":2,"buttons":)" + many + "}]",
      // A button of the wrong shape.
      withButton("1"),
      withButton("null"),
      withButton(R"({"pinned":true,"shown":true,"box":[0,0,1,1],"icon":[0,0,1,1]})"),
      withButton(R"({"app":"","pinned":true,"shown":true,"box":[0,0,1,1],"icon":[0,0,1,1]})"),
      withButton(R"({"app":7,"pinned":true,"shown":true,"box":[0,0,1,1],"icon":[0,0,1,1]})"),
      withButton(
          R"({"app":"a\u0000b","pinned":true,"shown":true,"box":[0,0,1,1],"icon":[0,0,1,1]})"),
      withButton(R"({"app":")" + QByteArray(kMaxAppIdLength + 1, 'a') +
                 R"(","pinned":true,"shown":true,"box":[0,0,1,1],"icon":[0,0,1,1]})"),
      withButton(R"({"app":"a","pinned":1,"shown":true,"box":[0,0,1,1],"icon":[0,0,1,1]})"),
      withButton(R"({"app":"a","pinned":true,"box":[0,0,1,1],"icon":[0,0,1,1]})"),
      withButton(R"({"app":"a","pinned":true,"shown":true,"icon":[0,0,1,1]})"),
      withButton(R"({"app":"a","pinned":true,"shown":true,"box":[0,0,1,1]})"),
      // Boxes that are not four numbers of a screen.
      withButton(R"({"app":"a","pinned":true,"shown":true,"box":[0,0,1],"icon":[0,0,1,1]})"),
      withButton(R"({"app":"a","pinned":true,"shown":true,"box":[0,0,1,1,1],"icon":[0,0,1,1]})"),
      withButton(R"({"app":"a","pinned":true,"shown":true,"box":[0,"0",1,1],"icon":[0,0,1,1]})"),
      withButton(R"({"app":"a","pinned":true,"shown":true,"box":[0,null,1,1],"icon":[0,0,1,1]})"),
      withButton(R"({"app":"a","pinned":true,"shown":true,"box":[0,0,-1,1],"icon":[0,0,1,1]})"),
      withButton(R"({"app":"a","pinned":true,"shown":true,"box":[0,0,1,1],"icon":[0,0,1,-2]})"),
      withButton(R"({"app":"a","pinned":true,"shown":true,"box":[1e6,0,1,1],"icon":[0,0,1,1]})"),
      withButton(R"({"app":"a","pinned":true,"shown":true,"box":[1e999,0,1,1],"icon":[0,0,1,1]})"),
      withButton(R"({"app":"a","pinned":true,"shown":true,"box":{"x":0},"icon":[0,0,1,1]})"),
      // Huge: refused before it is parsed.
      withButton(kGoodButton + QByteArray(kMaxAnswerBytes, ' ')),
  };
  for (const QByteArray& row : rows) {
    QString fault;
    EXPECT_FALSE(decodeLists(row, &fault)) << row.left(160).toStdString();
    EXPECT_FALSE(fault.isEmpty()) << row.left(160).toStdString();
  }
  // The same button, good, for contrast: the rows fail for what they change.
  EXPECT_TRUE(decodeLists(withButton(kGoodButton)));
}

TEST(CinnamonItems, KeyedByDesktopFileAndFramedByTheButtonAlongAndTheIconAcross) {
  const auto lists = decodeLists(kBottom40);
  ASSERT_TRUE(lists);
  const auto file = [](const QString& app) -> std::optional<QString> {
    if (app == "mail.desktop") return QStringLiteral("/usr/share/applications/mail.desktop");
    return std::nullopt;
  };
  const std::vector<DockItem> items = dockItems(*lists, file);
  ASSERT_EQ(items.size(), 2u);
  // Keyed by the desktop file where there is one, by the app id otherwise.
  EXPECT_EQ(items[0].key, "/usr/share/applications/mail.desktop");
  EXPECT_EQ(items[1].key, "title:web.desktop");
  // Along the panel the button's extent, across it the icon's.
  EXPECT_EQ(items[0].frame, QRectF(52, 864, 38, 32));
}

TEST(CinnamonItems, RecordedPanelsPutTheLineInTheGapsMiddle) {
  struct Row {
    const char* name;
    QByteArray answer;
    bool horizontal;
    double along, across, gapWidth;
  };
  const Row rows[] = {
      {"bottom 40", kBottom40, true, 91, 880, 2},
      {"left 56", kLeft56, false, 103.5, 28, 3},
      {"Cinnamon 6.4, bottom 40", kBottom40Cinnamon64, true, 98, 879, 6},
  };
  for (const Row& row : rows) {
    const auto lists = decodeLists(row.answer);
    ASSERT_TRUE(lists) << row.name;
    const std::vector<DockItem> items = dockItems(*lists, {});
    EXPECT_EQ(Geometry::isHorizontal(items), row.horizontal) << row.name;
    const std::vector<Gap> gaps = Geometry::gaps(items, row.horizontal);
    ASSERT_EQ(gaps.size(), 1u) << row.name;
    EXPECT_DOUBLE_EQ(gaps[0].center, row.along) << row.name;
    EXPECT_DOUBLE_EQ(gaps[0].crossMid(), row.across) << row.name;
    EXPECT_DOUBLE_EQ(gaps[0].width, row.gapWidth) << row.name;
  }
}

TEST(CinnamonItems, OrderShownDocksAndScale) {
  const auto button = [](const QString& app, QRectF box, bool shown = true) {
    return Button{app, true, shown, box, box.adjusted(3, 4, -3, -4)};
  };
  // A left panel, 56 px wide, its list out of order as during a drag, one button hidden and one
  // not laid out yet; and a second panel's list on the next monitor.
  const std::vector<WindowList> lists = {
      {1,
       Side::Left,
       {button("b", {0, 100, 56, 50}), button("a", {0, 48, 56, 50}),
        button("hidden", {0, 152, 56, 50}, false), button("growing", {0, 204, 0, 0})}},
      {2, Side::Bottom, {button("c", {1440, 860, 38, 40}), button("d", {1480, 860, 38, 40})}},
  };
  const std::vector<DockItem> items = dockItems(lists, {});
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].title, "a");
  EXPECT_EQ(items[1].title, "b");
  EXPECT_EQ(items[0].dock, 0);
  EXPECT_EQ(items[2].dock, 1);
  // Across a side panel the icon's extent, along it the button's.
  EXPECT_EQ(items[0].frame, QRectF(3, 48, 50, 50));
  const std::vector<Gap> gaps = Geometry::gaps(items, false);
  ASSERT_EQ(gaps.size(), 2u);
  EXPECT_DOUBLE_EQ(gaps[0].center, 99);
  EXPECT_EQ(gaps[1].leftKey, "title:c");

  // A screen at twice the points: the stage's pixels halved about that screen's top-left.
  const std::vector<DashToDock::ScreenScale> screens = {{QRect(0, 0, 1440, 900), 1},
                                                        {QRect(1440, 0, 2880, 1800), 2}};
  const std::vector<DockItem> scaled = dockItems(lists, {}, screens);
  ASSERT_EQ(scaled.size(), 4u);
  EXPECT_EQ(scaled[0].frame, QRectF(3, 48, 50, 50));
  EXPECT_EQ(scaled[2].frame, QRectF(1440, 432, 19, 16));
}

TEST(CinnamonSettings, WindowListFilesFromTheEnabledApplets) {
  const QStringList applets = {
      "panel1:left:0:menu@cinnamon.org:0",
      "panel1:left:2:grouped-window-list@cinnamon.org:2",
      "panel2:left:0:grouped-window-list@cinnamon.org:17",
      "panel2:left:0:grouped-window-list@cinnamon.org:17",
      // Another shape, a list not to be loaded, an instance that is not a number.
      "panel1:left:2:grouped-window-list@cinnamon.org",
      "panel1:left:2:!grouped-window-list@cinnamon.org:5",
      "panel1:left:2:grouped-window-list@cinnamon.org:../../x",
      "panel1:left:2:grouped-window-list@cinnamon.org:",
      "",
  };
  EXPECT_EQ(windowListFiles(applets, "/h/.config"),
            (QStringList{"/h/.config/cinnamon/spices/grouped-window-list@cinnamon.org/2.json",
                         "/h/.config/cinnamon/spices/grouped-window-list@cinnamon.org/17.json"}));
  EXPECT_EQ(windowListFiles({}, "/h/.config"), QStringList{});
}
