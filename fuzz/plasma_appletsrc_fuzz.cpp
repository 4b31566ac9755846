// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// What the Plasma host makes of whatever stands in plasmashell's appletsrc: the bytes are the
// file, read for its task managers, and each task manager's launchers matched against a panel
// whose cells bear their names in the opposite order (as a stale list after a drag would), so
// that the matching by slot and by name both run. Nothing may crash; every task manager found
// comes from a containment and an applet with numbers, and every cell keeps the file of one of
// its panel's launchers or none.

#include <cstddef>
#include <cstdint>

#include "fuzz_env.h"
#include "platform/plasma/appletsrc.h"
#include "platform/plasma/task_buttons.h"

using namespace kestrelle::Plasma;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const std::vector<TaskManager> tasks = taskManagers(bytes);
  std::vector<TaskLaunchers> resolved;
  std::vector<PanelRead> panels;
  for (const TaskManager& task : tasks) {
    FUZZ_CHECK(task.containment >= 0 && task.applet >= 0);
    TaskLaunchers t{.edge = task.edge, .launchers = {}};
    PanelRead panel{.frame = horizontal(task.edge) ? QRect(0, 856, 1440, 44) : QRect(0, 0, 44, 900),
                    .buttons = {}};
    const qsizetype n = std::min<qsizetype>(task.launchers.size(), 64);
    for (qsizetype i = 0; i < n; ++i) {
      t.launchers.push_back({.file = task.launchers[i], .name = task.launchers[i]});
      const QString name = task.launchers[n - 1 - i];
      const QRect cell = horizontal(task.edge) ? QRect(48 + 20 * int(i), 856, 20, 44)
                                               : QRect(0, 48 + 20 * int(i), 44, 20);
      panel.buttons.push_back({.name = name, .description = "Launch " + name, .extents = cell});
    }
    resolved.push_back(std::move(t));
    panels.push_back(std::move(panel));
  }
  if (const std::optional<TaskRead> read = taskSlots(panels, resolved)) {
    for (const TaskSlot& slot : read->found) {
      FUZZ_CHECK(slot.dock >= 0 && std::size_t(slot.dock) < panels.size());
      if (slot.file.isEmpty()) continue;
      bool known = false;
      for (const TaskLaunchers& t : resolved)
        for (const Launcher& l : t.launchers) known = known || l.file == slot.file;
      FUZZ_CHECK(known);
    }
    (void)dockItems(read->found);
  }
  (void)launcherFile(QString::fromUtf8(bytes.left(512)), {QStringLiteral("/nonexistent")});
  return 0;
}
