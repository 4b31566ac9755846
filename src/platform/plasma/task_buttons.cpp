// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/plasma/task_buttons.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>

#include "dock/desktop_app_keys.h"
#include "dock/dock_source.h"

namespace kestrelle::Plasma {
namespace {

bool wide(const QRect& frame) {
  return frame.width() >= frame.height();
}

// Whether `next` is the cell after `cell` along the panel: the same size, its near side on the
// other's far side, on the same line across the panel.
bool follows(const QRect& cell, const QRect& next, bool alongX) {
  if (cell.size() != next.size() || cell.isEmpty()) return false;
  return alongX ? next.x() == cell.x() + cell.width() && next.y() == cell.y()
                : next.y() == cell.y() + cell.height() && next.x() == cell.x();
}

// "Launch Test Red" of "Test Red", in any language: the name stands within the description, and
// the description says more than the name.
bool saysLaunch(const PanelButton& button) {
  return !button.name.isEmpty() && button.description.size() > button.name.size() &&
         button.description.contains(button.name);
}

int namedLaunchers(const PanelRead& panel, const std::vector<std::size_t>& run,
                   const TaskLaunchers& task) {
  int named = 0;
  for (const std::size_t i : run)
    named += std::any_of(task.launchers.begin(), task.launchers.end(),
                         [&](const Launcher& l) { return l.name == panel.buttons[i].name; });
  return named;
}

// Slot by slot, unless a button bears another launcher's name or a launcher has no button.
bool slotsHold(const std::vector<PanelButton>& buttons, const std::vector<Launcher>& launchers) {
  if (buttons.size() < launchers.size()) return false;
  for (std::size_t i = 0; i < launchers.size(); ++i) {
    if (buttons[i].name == launchers[i].name) continue;
    for (std::size_t j = 0; j < launchers.size(); ++j)
      if (j != i && !launchers[j].name.isEmpty() && buttons[i].name == launchers[j].name)
        return false;
  }
  return true;
}

QString byName(const QString& name, const std::vector<Launcher>& launchers) {
  const Launcher* found = nullptr;
  for (const Launcher& l : launchers) {
    if (l.name.isEmpty() || l.name != name) continue;
    if (found && found->file != l.file) return {};
    found = &l;
  }
  return found ? found->file : QString();
}

}  // namespace

std::vector<std::size_t> taskRun(const PanelRead& panel) {
  const bool alongX = wide(panel.frame);
  std::vector<std::size_t> best;
  int bestSaying = -1;
  std::vector<std::size_t> run;
  int saying = 0;
  const auto close = [&] {
    if (run.empty()) return;
    // The tray's icons also stand in a row of equal cells, but thinner than the panel: a row that
    // says nothing of launching counts only where it is as thick as the panel, as a task
    // manager's cells are once laid out.
    const QRect& first = panel.buttons[run.front()].extents;
    const bool thick =
        alongX ? first.height() == panel.frame.height() : first.width() == panel.frame.width();
    const bool counts = saying > 0 || (run.size() > 1 && thick);
    if (counts && (saying > bestSaying || (saying == bestSaying && run.size() > best.size()))) {
      best = run;
      bestSaying = saying;
    }
    run.clear();
    saying = 0;
  };
  for (std::size_t i = 0; i < panel.buttons.size(); ++i) {
    const PanelButton& b = panel.buttons[i];
    if (b.extents.isEmpty()) {
      close();
      continue;
    }
    if (!run.empty() && !follows(panel.buttons[run.back()].extents, b.extents, alongX)) close();
    run.push_back(i);
    saying += saysLaunch(b);
  }
  close();
  return best;
}

std::optional<TaskRead> taskSlots(const std::vector<PanelRead>& panels,
                                  const std::vector<TaskLaunchers>& tasks) {
  TaskRead read;
  std::vector<bool> taken(tasks.size(), false);
  int dock = 0;
  bool any = false;
  for (const PanelRead& panel : panels) {
    const std::vector<std::size_t> run = taskRun(panel);
    if (run.empty()) continue;
    any = true;
    // The task manager of this panel's orientation that names the most of its buttons.
    std::optional<std::size_t> chosen;
    int chosenNamed = -1;
    for (std::size_t t = 0; t < tasks.size(); ++t) {
      if (taken[t] || horizontal(tasks[t].edge) != wide(panel.frame)) continue;
      const int named = namedLaunchers(panel, run, tasks[t]);
      if (named > chosenNamed) {
        chosen = t;
        chosenNamed = named;
      }
    }
    static const std::vector<Launcher> kNone;
    const std::vector<Launcher>& launchers = chosen ? tasks[*chosen].launchers : kNone;
    if (chosen) taken[*chosen] = true;
    std::vector<PanelButton> buttons;
    for (const std::size_t i : run) buttons.push_back(panel.buttons[i]);
    const bool bySlot = slotsHold(buttons, launchers);
    if (!bySlot) ++read.mismatched;
    const bool alongX = wide(panel.frame);
    const bool fits = std::all_of(buttons.begin(), buttons.end(), [&](const PanelButton& b) {
      return alongX ? b.extents.height() == panel.frame.height()
                    : b.extents.width() == panel.frame.width();
    });
    if (!bySlot || !fits) ++read.unsettled;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      const QString file = bySlot ? (i < launchers.size() ? launchers[i].file : QString())
                                  : byName(buttons[i].name, launchers);
      read.found.push_back(
          {.title = buttons[i].name, .file = file, .extents = buttons[i].extents, .dock = dock});
    }
    ++dock;
  }
  if (!any) return std::nullopt;
  return read;
}

std::vector<DockItem> dockItems(const std::vector<TaskSlot>& found) {
  std::vector<DockItem> items;
  for (const TaskSlot& slot : found) {
    const QRectF cell(slot.extents);
    const double side = std::min(cell.width(), cell.height());
    const QRectF square(cell.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    const QString url = slot.file.isEmpty() ? QString() : QUrl::fromLocalFile(slot.file).toString();
    if (std::optional<DockItem> item = DockSources::item(slot.title, {}, url, square, slot.dock))
      items.push_back(std::move(*item));
  }
  return items;
}

std::vector<TaskLaunchers> resolved(const std::vector<TaskManager>& tasks,
                                    const QStringList& applicationDirs, const QString& locale) {
  constexpr qint64 kMaxEntryBytes = 256 * 1024;
  std::vector<TaskLaunchers> out;
  for (const TaskManager& task : tasks) {
    TaskLaunchers t{.edge = task.edge, .launchers = {}};
    for (const QString& url : task.launchers) {
      Launcher launcher;
      if (const std::optional<QString> file = launcherFile(url, applicationDirs)) {
        launcher.file = *file;
        QFile entry(*file);
        if (QFileInfo(*file).isFile() && entry.size() <= kMaxEntryBytes &&
            entry.open(QIODevice::ReadOnly))
          launcher.name = DesktopAppKeys::nameIn(entry.read(kMaxEntryBytes), locale);
      }
      t.launchers.push_back(launcher);
    }
    out.push_back(std::move(t));
  }
  return out;
}

}  // namespace kestrelle::Plasma
