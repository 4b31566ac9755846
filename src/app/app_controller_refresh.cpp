// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The refresh and render cycle: follow the Dock and the settings, and hand the presenter what to
// show.
#include <QGuiApplication>
#include <QScreen>
#include <utility>

#include "app/app_controller.h"
#include "dock/dock_arranger.h"
#include "platform/dock_host.h"
#include "platform/windowing/dock_watcher.h"
#include "platform/windowing/input_monitor.h"
#include "platform/windowing/window_system.h"
#include "platform/windowing/zone_button_grab.h"
#include "settings/line_set.h"
#include "settings/line_settings.h"
#include "settings/prefs_store.h"

namespace kestrelle {
namespace {

// Exact, where QRectF's own comparison is fuzzy: a frame that moved by any amount is a change.
bool sameItems(const std::vector<DockItem>& now, const std::vector<DockItem>& before) {
  if (now.size() != before.size()) return false;
  for (std::size_t i = 0; i < now.size(); ++i) {
    const DockItem& a = now[i];
    const DockItem& b = before[i];
    if (a.key != b.key || a.title != b.title || a.subrole != b.subrole || a.path != b.path ||
        a.frame.x() != b.frame.x() || a.frame.y() != b.frame.y() ||
        a.frame.width() != b.frame.width() || a.frame.height() != b.frame.height())
      return false;
  }
  return true;
}

// How soon a read that found the Dock on the move is taken again, and how many such reads follow
// one event of its window at most: a Dock that never keeps still is left to the poll.
constexpr int kDockFollowMs = 60;
constexpr int kDockFollowReads = 50;

}  // namespace

void AppController::dockSettled() {
  const std::vector<DockItem> before = dock_.items;
  refresh();
  // The event of the Dock's last step can be lost (Qt drops a configure event that a later one
  // reported to the same window follows, and the root window hears every top-level's), or a Dock
  // can tell where its items went only after its window moved. So a read that found the items
  // moved is not taken for the end of the move: another follows, until one finds them still.
  if (!sameItems(dock_.items, before) && ++dockFollowReads_ < kDockFollowReads)
    dockSettle_.start(kDockFollowMs);
}

void AppController::refresh() {
  if (refreshing_) {
    refreshAgain_ = true;
    return;
  }
  refreshing_ = true;
  // A pass that writes the settings asks for one more; one that writes at every pass must not
  // keep the loop going.
  for (int pass = 0; pass < 3; ++pass) {
    refreshAgain_ = false;
    refreshOnce();
    if (!refreshAgain_) break;
  }
  refreshing_ = false;
  if (greetWhenAccessKnown_ && (!access_ || access_->known())) {
    greetWhenAccessKnown_ = false;
    if (!trusted()) showWelcome();
  }
}

void AppController::settingsWritten() {
  if (settingsSeen_ == Preferences::standard().generation()) return;
  refresh();
}

void AppController::refreshOnce() {
  // Trust is read once per tick: every step below sees the same answer.
  const bool trusted = this->trusted();
  // With global key events a press always arrives as one: the X server is asked only while a
  // modifier may be held, so that a release that went astray cannot keep edit mode on.
  const bool ask = modifierMayBeHeld_ || !modifierMonitor_ || !modifierMonitor_->global();
  const Qt::KeyboardModifiers held = ask ? currentModifiers() : Qt::KeyboardModifiers();
  modifierMayBeHeld_ = held != Qt::NoModifier;
  applyEditing(held, trusted);
  pace();
  // A gesture or a rewrite of the Dock is under way; the next refresh after it catches up.
  if (edit_.active()) {
    endLostGesture();
    return;
  }
  if (batchUpdating_) return;

  // In the desktop's space, as every source hands its items.
  std::optional<std::vector<DockItem>> read;
  if (trusted) read = host_->source().items();
  const QRectF screen = primaryScreen();
  // Most ticks end here: the Dock, the settings and trust as they were, nothing to redraw.
  if (unchangedSinceLastTick(read, trusted)) return;

  if (!read || read->empty()) {
    // Orientation, Dock rectangle, icon size and the spacer state keep their last values.
    dock_.items.clear();
    dock_.gaps.clear();
  } else {
    dock_.items = std::move(*read);
    dock_.horizontal = Geometry::isHorizontal(dock_.items);
    // The primary screen as measured here, then the others as the desktop has them.
    std::vector<QRectF> screens{screen};
    for (const QScreen* s : QGuiApplication::screens())
      if (s != QGuiApplication::primaryScreen()) screens.push_back(QRectF(s->geometry()));
    dock_.gaps = Geometry::onScreen(Geometry::gaps(dock_.items, dock_.horizontal), dock_.horizontal,
                                    screens);
    dock_.rect = Geometry::unionOfFrames(dock_.items);
    if (const std::optional<double> size = Geometry::iconSize(dock_.items)) dock_.iconSize = *size;
    // A Dock without a list of its own gets no spacers: its lines stay within their gaps.
    if (spacers()) syncSpacers();
  }
  render();
  mirrorIntoModel(trusted);
}

bool AppController::unchangedSinceLastTick(const std::optional<std::vector<DockItem>>& read,
                                           bool trusted) {
  // Taken before anything reads the settings, so a write that lands during this tick shows as a
  // change at the next one.
  const quint64 settings = Preferences::standard().generation();
  const QRectF screen = primaryScreen();
  const bool sameSettings = settingsSeen_ == settings;
  settingsSeen_ = settings;
  const bool sameTrust = std::exchange(trustSeen_, trusted) == trusted;
  const bool sameEditing = std::exchange(editingSeen_, editing_) == editing_;
  const bool away = dockAway();
  const bool sameAway = std::exchange(awaySeen_, away) == away;
  const QRectF screenBefore = std::exchange(screenSeen_, screen);
  const bool sameScreen = screenBefore.topLeft() == screen.topLeft() &&
                          screenBefore.width() == screen.width() &&
                          screenBefore.height() == screen.height();
  // What the panel says of an unreadable Dock may change while the Dock reads the same.
  const bool sameReason = model_.unreadableReason() == host_->unreadableReason();
  if (!sameSettings || !sameTrust || !sameEditing || !sameScreen || !sameAway || !sameReason)
    return false;
  // A render was asked for (screens changed, a drop, a sort), or none yet.
  if (!presenter_.hasRendered()) return false;
  // The spacers are not known to be in place (a reconciliation failed, or an undo): try again.
  if (spacers() && !syncedSpacers_ && read && !read->empty()) return false;

  const std::vector<DockItem> none;
  return sameItems(read ? *read : none, dock_.items);
}

void AppController::mirrorIntoModel(bool trusted) {
  // Assigned only on a change, so observers hear of changes only.
  const int lineCount = static_cast<int>(selected().size());
  if (model_.lineCount() != lineCount) model_.setLineCount(lineCount);

  if (model_.trusted() != trusted) {
    model_.setTrusted(trusted);
    if (trusted) shell_.bringWelcomeToFront();
  }

  // A value that is not a number always counts as changed.
  if (!(model_.iconSize() == dock_.iconSize)) model_.setIconSize(dock_.iconSize);

  // Each Dock's undo under its own key: the other's never shows here. A snapshot stored for a
  // sort whose list is not yet answered is not on offer: nothing has changed so far.
  const DockArranger* arranger = host_->arranger();
  const bool canUndo = arranger && !rearrangeWaiting_ &&
                       Preferences::standard().dictionaryForKey(arranger->undoKey()).has_value();
  if (model_.canUndoSort() != canUndo) model_.setCanUndoSort(canUndo);

  const LineLook settings = LineLook::stored();
  if (model_.lineSettings() != settings) model_.setLineSettings(settings);

  const QString unreadable = host_->unreadableReason();
  if (model_.unreadableReason() != unreadable) model_.setUnreadableReason(unreadable);
}

RenderInputs AppController::readRenderInputs() const {
  RenderInputs in;
  in.look = LineLook::global();
  in.styles = LineStyles::all();
  in.editing = editing_;
  in.lines = selected();
  // The gaps stay known, so the lines come back at once with the icons.
  if (!dockAway()) in.gaps = dock_.gaps;
  in.horizontal = dock_.horizontal;
  in.withinGaps = !spacers();
  return in;
}

bool AppController::dockAway() const {
  if (!dockWatcher_) return false;
  if (dockWatcher_->dockHidden() || dockWatcher_->dockCovered()) return true;
  // Without a compositor no Dock draws its icons grown.
  return dockWatcher_->pointerOverDock() && traits_.zooms && traits_.zooms() &&
         windowing::compositorRunning();
}

bool AppController::trusted() const {
  // No Dock: nothing to read, and edit mode stays off.
  return traits_.isDock && (!access_ || access_->trusted());
}

void AppController::render() {
  presenter_.render(readRenderInputs());
  // The grabber decides presses from the zones as they now stand; it hears only of a change.
  if (zoneButtons_) zoneButtons_->setZones(presenter_.shownZones());
}

}  // namespace kestrelle
