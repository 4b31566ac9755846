#include "panel/welcome_rules.h"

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

}  // namespace kestrelle::Welcome
