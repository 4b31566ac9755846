// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "panel/welcome_rules.h"

#include <algorithm>
#include "panel/panel_texts.h"

namespace kestrelle::Welcome {

std::array<Step, 3> steps(bool trusted, int lineCount, const AccessTexts& access,
                          const HostWords& words) {
  const QString& before = words.lookBefore;
  return {{
      {.number = 1,
       .done = trusted,
       .active = !trusted,
       .title = access.stepTitle,
       .detail = trusted ? QCoreApplication::translate("Welcome", "Kestrelle can see your Dock.")
                         : access.stepDetail,
       .content = trusted ? Content::None : Content::OpenSettings},
      {.number = 2,
       .done = lineCount > 0,
       .active = trusted && lineCount == 0,
       .title = QCoreApplication::translate("Welcome", "Add a line"),
       .detail = words.addLine,
       .content = Content::DemoAndSort},
      // Never done and never next: the look can be changed at any time.
      {.number = 3,
       .title = QCoreApplication::translate("Welcome", "Change the look"),
       .detail = before + words.lookAfter,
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

std::array<Step, 3> stepsWithoutDock(int lineCount, const HostWords& words) {
  std::array<Step, 3> all = steps(true, lineCount, {}, words);
  all[0] = {.number = 1,
            .active = true,
            .title = PanelTexts::text(PanelTexts::noDockTitle),
            .detail = PanelTexts::text(PanelTexts::startDock)};
  all[1].active = false;
  return all;
}

}  // namespace kestrelle::Welcome
