// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The welcome window's steps as the panel model changes, and the option-click demonstration's
// frames over one cycle.
#include <gtest/gtest.h>

#include "panel/option_click_frame.h"
#include "panel/welcome_rules.h"

using namespace kestrelle;

namespace {

// One letter per step: D done, A active (the step to do now), - neither (drawn dimmed).
std::string states(const std::array<Welcome::Step, 3>& steps) {
  std::string out;
  for (const Welcome::Step& s : steps) out += s.done ? 'D' : s.active ? 'A' : '-';
  return out;
}

}  // namespace

TEST(WelcomeRules, StepsFollowTrustAndLineCount) {
  struct Case {
    bool trusted;
    int lines;
    std::string states;
  };
  const Case cases[] = {
      {false, 0, "A--"},  // first launch: only access can be done now
      {true, 0, "DA-"},   // access granted: add a line next
      {false, 1, "AD-"},  // lines stored, access taken away
      {true, 1, "DD-"},  {true, 5, "DD-"},
  };
  for (const Case& c : cases) {
    const auto steps = Welcome::steps(c.trusted, c.lines);
    EXPECT_EQ(states(steps), c.states) << c.trusted << " " << c.lines;
    EXPECT_EQ(Welcome::sortEnabled(c.trusted), c.trusted);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(steps[i].number, i + 1);
  }
}

TEST(WelcomeRules, TextsAndContentChangeOnlyWithTrust) {
  const auto untrusted = Welcome::steps(false, 0);
  EXPECT_EQ(untrusted[0].title, "Allow Accessibility");
  EXPECT_EQ(untrusted[0].detail,
            "Kestrelle uses it only to see where your Dock icons are. Turn on Kestrelle in the "
            "list that opens.");
  EXPECT_EQ(untrusted[0].content, Welcome::Content::OpenSettings);

  const auto trusted = Welcome::steps(true, 0);
  EXPECT_EQ(trusted[0].detail, "Kestrelle can see your Dock.");
  EXPECT_EQ(trusted[0].content, Welcome::Content::None);

  // The second and third steps read the same whatever the state.
  for (const auto& steps : {untrusted, trusted, Welcome::steps(true, 3)}) {
    EXPECT_EQ(steps[1].title, "Add a line");
    EXPECT_EQ(steps[1].detail, u"Hold \u2325 Option and click a dot between two Dock icons.");
    EXPECT_EQ(steps[1].content, Welcome::Content::DemoAndSort);
    EXPECT_EQ(steps[1].symbolAt, -1);
    EXPECT_EQ(steps[2].title, "Change the look");
    // The menu-bar icon stands between "Click " and " in the menu bar…".
    const Welcome::Step& look = steps[2];
    EXPECT_EQ(look.detail.left(look.symbolAt), "Click ");
    EXPECT_EQ(look.detail.mid(look.symbolAt),
              " in the menu bar for colors, thickness and height. Right-click a line in the Dock "
              "to style just that one.");
    EXPECT_EQ(look.content, Welcome::Content::None);
  }
}

TEST(OptionClickDemo, FramesOverOneCycle) {
  struct Case {
    double t;
    bool holding, clicking, line;
    double offset, fade;
  };
  // Holding and clicking lie strictly inside their spans; the line shows from 1.6 s on and the
  // fade starts at 3.6 s, both inclusive.
  const Case cases[] = {
      {0.2, false, false, false, 46, 1}, {0.5, false, false, false, 46, 1},
      {0.51, true, false, false, 46, 1}, {0.8, true, false, false, 46, 1},
      {1.15, true, false, false, 23, 1}, {1.5, true, false, false, 0, 1},
      {1.55, true, true, false, 0, 1},   {1.6, true, true, true, 0, 1},
      {1.65, true, true, true, 0, 1},    {1.7, true, false, true, 0, 1},
      {2.3, false, false, true, 0, 1},   {3.6, false, false, true, 0, 1},
      {3.8, false, false, true, 0, 0.5}, {3.99, false, false, true, 0, 0.025},
      {4.0, false, false, false, 46, 1}, {5.65, true, true, true, 0, 1},
  };
  for (const Case& c : cases) {
    const OptionClick::Frame f = OptionClick::frame(c.t);
    EXPECT_EQ(f.holding, c.holding) << c.t;
    EXPECT_EQ(f.clicking, c.clicking) << c.t;
    EXPECT_EQ(f.lineShown, c.line) << c.t;
    EXPECT_NEAR(f.cursorOffset, c.offset, 1e-9) << c.t;
    EXPECT_NEAR(f.fade, c.fade, 1e-9) << c.t;
    EXPECT_EQ(f.dotShown(), c.holding && !c.line) << c.t;
  }
  // A quarter of the way along the glide the smooth step has covered 15.625 %, not 25 %.
  EXPECT_NEAR(OptionClick::frame(0.975).cursorOffset, (1 - 0.15625) * 46, 1e-9);
}

TEST(OptionClickDemo, ClockTimeFromAReferenceDateLandsInTheCycle) {
  // Seconds since a reference date, as the clock gives them; the cycle divides any whole number of
  // 4-second periods away.
  const OptionClick::Frame f = OptionClick::frame(787'000'000.0 + 1.65);
  EXPECT_NEAR(f.phase, 1.65, 1e-6);
  EXPECT_TRUE(f.clicking && f.lineShown && f.holding);
}

TEST(OptionClickDemo, CursorComesToRestOnTheGapBetweenTheIcons) {
  namespace L = OptionClick::Layout;
  EXPECT_DOUBLE_EQ(L::width, 202);
  EXPECT_EQ(L::strip(), QRectF(62, 0, 140, 52));
  // The icons sit centred in the strip, 16 points apart, and the line and the dot on their gap.
  EXPECT_DOUBLE_EQ(L::firstIcon().left() - L::strip().left(),
                   L::strip().right() - L::secondIcon().right());
  EXPECT_DOUBLE_EQ(L::secondIcon().left() - L::firstIcon().right(), 16);
  EXPECT_EQ(L::line().center(), L::gapCentre());
  EXPECT_EQ(L::dot().center(), L::gapCentre());
  EXPECT_EQ(L::line().size(), QSizeF(2, 42));
  // At rest the arrow's tip is on the gap; at the start it is 46 points to the right.
  EXPECT_EQ(L::cursor(OptionClick::frame(1.6)) + L::cursorTip, L::gapCentre());
  EXPECT_EQ(L::cursor(OptionClick::frame(0.2)) + L::cursorTip, L::gapCentre() + QPointF(46, 0));
  // The pressed key sits 1.5 points lower.
  EXPECT_DOUBLE_EQ(L::keyCap(true).top() - L::keyCap(false).top(), 1.5);
  EXPECT_EQ(L::keyCap(false).size(), QSizeF(46, 40));
}

// The window on screens of every height: exactly the content where it fits with room for a title
// bar; else the screen's room, scrolled, resizable up to the content. 1440×900 at 2× leaves 450
// points, less a top bar.
TEST(WelcomeRules, TheWindowFitsTheScreen) {
  struct Case {
    int content, available;
    Welcome::WindowFit fit;
  };
  const Case cases[] = {
      {560, 900, {560, 560, 560, false}},  // 1×: fixed, as tall as its content
      {560, 608, {560, 560, 560, false}},  // just fits
      {560, 607, {559, 160, 560, true}},
      {560, 423, {375, 160, 560, true}},  // 2× under a 27-point top bar
      {560, 150, {160, 160, 560, true}},  // never below the floor
      {120, 150, {120, 120, 120, true}},  // the floor never makes it taller than its content
      {560, 0, {560, 560, 560, false}},   // no screen known
  };
  for (const Case& c : cases) {
    const Welcome::WindowFit fit = Welcome::fitWindow(c.content, c.available);
    SCOPED_TRACE(testing::Message() << c.content << " in " << c.available);
    EXPECT_EQ(fit.height, c.fit.height);
    EXPECT_EQ(fit.minimumHeight, c.fit.minimumHeight);
    EXPECT_EQ(fit.maximumHeight, c.fit.maximumHeight);
    EXPECT_EQ(fit.scrolls, c.fit.scrolls);
  }
}
