#include "panel/welcome_rules.h"

#include <algorithm>
#include "panel/panel_texts.h"

namespace kestrelle::Welcome {

std::array<Step, 3> steps(bool trusted, int lineCount, const AccessTexts& access) {
  const QString before = QStringLiteral("Click ");
  return {{
      {.number = 1,
       .done = trusted,
       .active = !trusted,
       .title = access.stepTitle,
       .detail = trusted ? QStringLiteral("Kestrelle can see your Dock.") : access.stepDetail,
       .content = trusted ? Content::None : Content::OpenSettings},
      {.number = 2,
       .done = lineCount > 0,
       .active = trusted && lineCount == 0,
       .title = QStringLiteral("Add a line"),
       .detail = QStringLiteral("Hold \u2325 Option and click a dot between two Dock icons."),
       .content = Content::DemoAndSort},
      // Never done and never next: the look can be changed at any time.
      {.number = 3,
       .title = QStringLiteral("Change the look"),
       .detail = before +
                 QStringLiteral(" in the menu bar for colors, thickness and height. Right-click a "
                                "line in the Dock to style just that one."),
       .symbolAt = before.size()},
  }};
}

WindowFit fitWindow(int contentHeight, int availableHeight) {
  const int room = availableHeight - titleBarAllowance;
  // No screen known (or none with room at all): the content's own height, as on a large screen.
  if (availableHeight <= 0 || contentHeight <= room)
    return {contentHeight, contentHeight, contentHeight, false};
  const int height = std::max(room, std::min(minimumScrolledHeight, contentHeight));
  return {height, std::min(minimumScrolledHeight, height), contentHeight, true};
}

std::array<Step, 3> stepsWithoutDock(int lineCount) {
  std::array<Step, 3> all = steps(true, lineCount);
  all[0] = {.number = 1,
            .active = true,
            .title = QString::fromUtf8(PanelTexts::noDockTitle),
            .detail = QString::fromUtf8(PanelTexts::startDock)};
  all[1].active = false;
  return all;
}

}  // namespace kestrelle::Welcome
