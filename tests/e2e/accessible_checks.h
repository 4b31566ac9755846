// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

// Kestrelle's windows as a screen reader and a keyboard user meet them, shared by the end-to-end
// tests on each dock: the accessibility bus read by scripts/lib/app_tree.py, keys by xdotool.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <algorithm>
#include <functional>

#include "desktop.h"
#include "shots.h"

namespace accessible_checks {

using namespace std::chrono_literals;

struct Node {
  QString window;
  QString role;
  QString name;
  QString description;
  bool focused = false;
  bool selected = false;
  int depth = 0;
};

// The application's nodes as the accessibility bus tells them (scripts/lib/app_tree.py).
inline std::vector<Node> appTree(const QProcessEnvironment& env, bool focusedOnly = false) {
  QProcess p;
  p.setProcessEnvironment(env);
  QStringList args = {QStringLiteral(KESTRELLE_SCRIPTS_DIR "/lib/app_tree.py"), "Kestrelle"};
  if (focusedOnly) args << "--focus";
  p.start("/usr/bin/python3", args);
  p.waitForFinished(20000);
  std::vector<Node> nodes;
  for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    if (o.isEmpty()) continue;
    nodes.push_back({o["window"].toString(), o["role"].toString(), o["name"].toString(),
                     o["description"].toString(), o["focused"].toBool(), o["selected"].toBool(),
                     o["depth"].toInt()});
  }
  return nodes;
}

inline std::vector<Node> windowNodes(const std::vector<Node>& all, const QString& window) {
  std::vector<Node> in;
  for (const Node& n : all)
    if (n.window == window) in.push_back(n);
  return in;
}

// Every control named, and no word of the Mac's anywhere in the window.
inline void expectNamedInTheDesktopsWords(const std::vector<Node>& nodes, const char* window) {
  static const QStringList controls = {"push button",   "check box",    "list",      "list item",
                                       "toggle button", "radio button", "menu item", "frame"};
  static const QStringList macWords = {"\u2325", "Option", "menu bar", "System Settings",
                                       "Privacy & Security"};
  EXPECT_GT(nodes.size(), 10u) << window;
  for (const Node& n : nodes) {
    // A frame below the window is a plain divider; the window itself needs its name.
    if (controls.contains(n.role) && (n.role != "frame" || n.depth == 0)) {
      EXPECT_FALSE(n.name.isEmpty())
          << window << ": an unnamed " << qPrintable(n.role) << " at depth " << n.depth;
    }
    for (const QString& mac : macWords) {
      EXPECT_FALSE(n.name.contains(mac)) << window << ": " << qPrintable(n.name);
      EXPECT_FALSE(n.description.contains(mac)) << window << ": " << qPrintable(n.description);
    }
  }
}

// The list of a row that has the keyboard, if any.
inline QString focusedRow(const QProcessEnvironment& env) {
  for (const Node& n : appTree(env, true))
    if (n.role == "list") return n.name;
  return {};
}

struct Rig {
  Desktop& desktop;
  QProcessEnvironment env;
  QString lineKey;
  // Opens the panel as a user does, with the pointer left over it so keys reach it.
  std::function<bool()> openPanel;
  // Opens the line's menu as the desktop does it.
  std::function<void()> openLineMenu;
};

inline QVariantMap stored(Desktop& d) {
  return d.env().readDomainFile(QStringLiteral("org.kestrelle.Kestrelle")).toMap();
}

inline void keys(Desktop& d, const QStringList& names) {
  for (const QString& k : names) d.xdotool({"key", "--delay", "60", k});
}

// Tab until the row named `row` has the keyboard: false when a round of Tab never got there.
inline bool tabTo(Rig& rig, const QString& row) {
  for (int i = 0; i < 14; ++i) {
    if (focusedRow(rig.env) == row) return true;
    keys(rig.desktop, {"Tab"});
    QThread::msleep(150);
  }
  return focusedRow(rig.env) == row;
}

// The line's most colourful pixel: a thin line's edges blend into the dock.
inline QColor lineColour(Rig& rig) {
  const std::optional<QRect> line =
      rig.desktop.appWindowGeometry(QStringLiteral("kestrelle-line ") + rig.lineKey);
  if (!line) return {};
  const QImage shot = rig.desktop.screenshot();
  QColor best;
  int most = -1;
  for (int y = line->top(); y <= line->bottom(); ++y) {
    for (int x = line->left(); x <= line->right(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      const int chroma = std::max({c.red(), c.green(), c.blue()}) -
                         std::min({c.red(), c.green(), c.blue()}) + c.lightness() / 8;
      if (chroma > most) {
        most = chroma;
        best = c;
      }
    }
  }
  return best;
}

// How many of the screen's pixels around the line are of its colour (orange): more once it is
// thicker.
inline int orangePixels(Rig& rig) {
  const std::optional<QRect> line =
      rig.desktop.appWindowGeometry(QStringLiteral("kestrelle-line ") + rig.lineKey);
  if (!line) return 0;
  const QImage shot = rig.desktop.screenshot();
  int count = 0;
  const QRect around = line->adjusted(-8, -8, 8, 8);
  for (int y = around.top(); y <= around.bottom(); ++y) {
    for (int x = around.left(); x <= around.right(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      count += c.red() > 180 && c.green() > 90 && c.green() < 200 && c.blue() < 90;
    }
  }
  return count;
}

inline void panelAndWelcomeFromTheKeyboard(Rig& rig, const char* dock) {
  Desktop& d = rig.desktop;
  ASSERT_TRUE(rig.openPanel()) << "the panel did not open";
  std::vector<Node> panel;
  ASSERT_TRUE(Desktop::waitFor(
      [&] { return !(panel = windowNodes(appTree(rig.env), "Kestrelle")).empty(); }, 10s))
      << "the panel is not on the accessibility bus";
  expectNamedInTheDesktopsWords(panel, "the panel");
  auto named = [&](const QString& role, const QString& name) {
    return std::any_of(panel.begin(), panel.end(),
                       [&](const Node& n) { return n.role == role && n.name == name; });
  };
  EXPECT_TRUE(named("push button", "Getting started"));
  EXPECT_TRUE(named("list item", "Thickness 2 points"));
  EXPECT_TRUE(named("list item", "Height three quarters"));
  EXPECT_TRUE(std::any_of(panel.begin(), panel.end(), [](const Node& n) {
    return n.role == "list item" && n.name == "White" && n.selected;
  })) << "the colour chosen is told as selected";

  // A colour: Tab to its row, two to the right (Orange), Space.
  const QColor before = lineColour(rig);
  ASSERT_TRUE(tabTo(rig, "Color")) << "Tab never reached the colour row";
  keys(d, {"Right", "Right", "space"});
  EXPECT_TRUE(
      Desktop::waitFor([&] { return stored(d).value("lineColor") == QVariant("#FF9500FF"); }, 5s));
  EXPECT_TRUE(Desktop::waitFor(
      [&] {
        const QColor c = lineColour(rig);
        return c.red() > 200 && c.green() > 110 && c.green() < 190 && c.blue() < 80;
      },
      5s))
      << "the line was " << qPrintable(before.name()) << " and is "
      << qPrintable(lineColour(rig).name());

  // A thickness: Tab to the next row, one to the right (3 points), Return. The line widens.
  const int thin = orangePixels(rig);
  ASSERT_TRUE(tabTo(rig, "Thickness"));
  // The default 1 point is no swatch: the keyboard starts on the first (2 points).
  keys(d, {"Right", "Return"});
  EXPECT_TRUE(
      Desktop::waitFor([&] { return stored(d).value("lineThickness") == QVariant(3.0); }, 5s));
  EXPECT_TRUE(Desktop::waitFor([&] { return orangePixels(rig) > thin * 2; }, 5s))
      << "orange pixels at 1 point: " << thin << ", now " << orangePixels(rig);
  saveShot(d.screenshot(), QStringLiteral("accessible-%1-panel.png").arg(dock));

  // The help button from the keyboard opens the welcome window, in the desktop's words too.
  for (int i = 0; i < 14; ++i) {
    const std::vector<Node> focus = appTree(rig.env, true);
    if (std::any_of(focus.begin(), focus.end(),
                    [](const Node& n) { return n.name == "Getting started"; }))
      break;
    keys(d, {"Tab"});
    QThread::msleep(150);
  }
  keys(d, {"space"});
  std::vector<Node> welcome;
  ASSERT_TRUE(Desktop::waitFor(
      [&] { return !(welcome = windowNodes(appTree(rig.env), "Welcome to Kestrelle")).empty(); },
      10s))
      << "the welcome window is not on the accessibility bus";
  expectNamedInTheDesktopsWords(welcome, "the welcome window");
  saveShot(d.screenshot(), QStringLiteral("accessible-%1-welcome.png").arg(dock));
}

inline void lineMenuFromTheKeyboard(Rig& rig) {
  Desktop& d = rig.desktop;
  // Down to "Remove Line", Down into the colour row (Orange, as chosen above), Right to Yellow,
  // Return: the line's own colour.
  rig.openLineMenu();
  QThread::msleep(500);
  std::vector<Node> menu;
  ASSERT_TRUE(
      Desktop::waitFor([&] { return !(menu = windowNodes(appTree(rig.env), "Line")).empty(); }, 5s))
      << "the line menu is not on the accessibility bus";
  expectNamedInTheDesktopsWords(menu, "the line menu");
  auto has = [&](const QString& role, const QString& name) {
    return std::any_of(menu.begin(), menu.end(),
                       [&](const Node& n) { return n.role == role && n.name == name; });
  };
  EXPECT_TRUE(has("menu item", "Remove Line"));
  EXPECT_TRUE(has("list", "Thickness"));
  EXPECT_TRUE(has("list item", "Height full"));
  keys(d, {"Down", "Down"});
  EXPECT_TRUE(Desktop::waitFor([&] { return focusedRow(rig.env) == "Color"; }, 5s))
      << "the menu's colour row did not take the keyboard";
  keys(d, {"Right", "Return"});
  EXPECT_TRUE(Desktop::waitFor(
      [&] {
        return stored(d).value("lineStyles").toMap().value(rig.lineKey).toMap().value("color") ==
               QVariant("#FFCC00FF");
      },
      5s))
      << qPrintable(QJsonDocument::fromVariant(stored(d)).toJson());
  EXPECT_TRUE(d.visibleTitles("kestrelle-menu").isEmpty()) << "the menu closed";
}

}  // namespace accessible_checks
