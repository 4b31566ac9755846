// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

// What Cinnamon's Eval answers about its grouped window lists, checked field by field. The answer
// comes from the shell's own JavaScript reading the applet's internal fields, which no release
// promises to keep: anything that is not exactly the shape asked for is no answer at all, so that
// a changed Cinnamon shows no lines rather than lines in the wrong places.
namespace kestrelle::Cinnamon {

// The edge a panel stands on, as Cinnamon's St.Side numbers it.
enum class Side { Top = 0, Right = 1, Bottom = 2, Left = 3 };

// Whether a panel on this side runs along the screen's width.
inline bool horizontal(Side side) {
  return side == Side::Top || side == Side::Bottom;
}

// One button of a grouped window list: a pinned app or a running one.
struct Button {
  QString app;  // the applet's app id: a desktop id where the app has an entry
  bool pinned = false;
  // Whether its actor is mapped just now (a list on a hidden panel is not).
  bool shown = false;
  QRectF box;   // the button, in the stage's pixels (the root window's)
  QRectF icon;  // the icon inside it
  bool operator==(const Button&) const = default;
};

// One grouped window list: the buttons of the current workspace, in the panel's order.
struct WindowList {
  int panel = 0;
  Side side = Side::Bottom;
  std::vector<Button> buttons;
  bool operator==(const WindowList&) const = default;
};

// Bounds on an answer, past which it is no answer: no desktop has more panels or buttons than
// this, and no screen is larger.
inline constexpr qsizetype kMaxAnswerBytes = 256 * 1024;
inline constexpr int kMaxLists = 32;
inline constexpr int kMaxButtons = 256;
inline constexpr int kMaxAppIdLength = 1024;
inline constexpr double kMaxCoordinate = 100000;

// The lists in Eval's JSON answer, or absent where it does not fit; `fault` then says what did
// not, for the log. An empty array is a Cinnamon running no grouped window list.
std::optional<std::vector<WindowList>> decodeLists(const QByteArray& answer,
                                                   QString* fault = nullptr);

}  // namespace kestrelle::Cinnamon
