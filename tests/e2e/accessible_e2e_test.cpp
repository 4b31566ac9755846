// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// Kestrelle's windows on Plank as a screen reader and a keyboard user meet them: the panel's and
// the welcome window's trees on the accessibility bus, every control named and none in the Mac's
// words; Tab and the arrow keys choose a colour and a thickness and the line follows; the line
// menu chosen from with keys alone. Dash-to-Dock's run of the same is in its own suite.
#include <gtest/gtest.h>

#include "accessible_checks.h"
#include "plank_rig.h"

using namespace std::chrono_literals;
using namespace accessible_checks;

TEST(AccessibleE2E, PlankPanelWelcomeAndLineMenuFromTheKeyboardAndTheBus) {
  WatchedPlank watched;
  ASSERT_EQ(watched.start(), std::nullopt);
  auto& [plank, reader, watcher, lineKeys] = watched;
  Desktop& d = plank.desktop();
  d.env().writeDomainFile(QStringLiteral("org.kestrelle.Kestrelle"),
                          QVariantMap{{"welcomeShown", true}, {"lineAfter", lineKeys}});
  QProcessEnvironment vars;
  vars.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
  d.startApp(0, {}, vars);
  ASSERT_TRUE(Desktop::waitFor([&] { return reader.centredInGaps(lineKeys); }, 10s));
  const std::optional<QRect> item = plank.statusItem(5s);
  ASSERT_TRUE(item);

  Rig rig{d, plank.environment(), lineKeys.front(), {}, {}};
  rig.openPanel = [&] {
    d.xdotool({"mousemove", QString::number(item->center().x()),
               QString::number(item->center().y()), "click", "1"});
    std::optional<QRect> panel;
    if (!Desktop::waitFor([&] { return bool(panel = d.windowGeometry("kestrelle-panel")); }, 5s))
      return false;
    d.xdotool(
        {"mousemove", QString::number(panel->center().x()), QString::number(panel->center().y())});
    return true;
  };
  rig.openLineMenu = [&] {
    const auto line = d.appWindowGeometry(QStringLiteral("kestrelle-line ") + rig.lineKey);
    ASSERT_TRUE(line);
    d.xdotool({"mousemove", QString::number(line->center().x()),
               QString::number(line->center().y()), "click", "3"});
  };
  panelAndWelcomeFromTheKeyboard(rig, "plank");
  lineMenuFromTheKeyboard(rig);
}
