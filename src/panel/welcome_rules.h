// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QCoreApplication>
#include <QString>
#include <array>

#include "panel/host_words.h"

// What the welcome window says and which of its three steps are done or next, as a function of
// the panel model's values alone. Pure: the widgets only show what this returns.
namespace kestrelle::Welcome {

inline constexpr double width = 460;
inline constexpr double padding = 24;
inline constexpr double rowSpacing = 20;
inline constexpr double iconSize = 60;
inline constexpr double headerSpacing = 14;
inline constexpr double badgeSize = 26;
inline constexpr double stepSpacing = 12;
inline constexpr double textSpacing = 6;
inline constexpr double contentSpacing = 10;
// A step that is neither done nor next is drawn at this opacity.
inline constexpr double dimmedOpacity = 0.5;

// The window's own texts, source strings of the "Welcome" context: shown through text().
inline constexpr char title[] = QT_TRANSLATE_NOOP("Welcome", "Welcome to Kestrelle");
inline constexpr char subtitle[] =
    QT_TRANSLATE_NOOP("Welcome", "Lines between groups of apps in your Dock.");
inline constexpr char sortButton[] = QT_TRANSLATE_NOOP("Welcome", "Or sort the Dock by category");
inline constexpr char doneButton[] = QT_TRANSLATE_NOOP("Welcome", "Done");
inline QString text(const char* source) {
  return QCoreApplication::translate("Welcome", source);
}

// What a step shows below its text.
enum class Content { None, OpenSettings, DemoAndSort };

struct Step {
  int number = 0;
  bool done = false;
  bool active = false;
  QString title;
  // The explanation. When `symbolAt` is set, the menu-bar icon stands inline at that index.
  QString detail;
  qsizetype symbolAt = -1;
  Content content = Content::None;
  bool operator==(const Step&) const = default;

  bool dimmed() const { return !done && !active; }
};

// How the Dock's access is asked for, where it needs a grant: the first step's title and its text
// until access is given, and the panel's note while it is not. The Mac's accessibility grant
// unless the Dock host says else.
struct AccessTexts {
  QString stepTitle = QCoreApplication::translate("Welcome", "Allow Accessibility");
  QString stepDetail = QCoreApplication::translate(
      "Welcome",
      "Kestrelle uses it only to see where your Dock icons are. Turn on Kestrelle in the list "
      "that opens.");
  QString needed = QCoreApplication::translate(
      "Welcome", "Kestrelle needs Accessibility access to see where your Dock icons are.");
};

std::array<Step, 3> steps(bool trusted, int lineCount, const AccessTexts& access = {},
                          const HostWords& words = {});
// The same while no supported Dock runs: the first step says how to start one and nothing is
// asked for; adding a line waits for the Dock.
std::array<Step, 3> stepsWithoutDock(int lineCount, const HostWords& words = {});

// Sorting reads the Dock, which needs accessibility access.
inline bool sortEnabled(bool trusted) {
  return trusted;
}

// The window's height for its content's height and the screen's free height, both in points.
// Where the content fits with room for a title bar, the window is exactly as tall as the content
// and cannot be resized. On a shorter screen (a 1440×900 one at 2× leaves 450 points) it takes
// the height there is, scrolls, and may be resized between a floor and the content's height.
struct WindowFit {
  int height = 0;
  int minimumHeight = 0;
  int maximumHeight = 0;
  bool scrolls = false;
};
inline constexpr int titleBarAllowance = 48;
inline constexpr int minimumScrolledHeight = 160;
WindowFit fitWindow(int contentHeight, int availableHeight);

}  // namespace kestrelle::Welcome
