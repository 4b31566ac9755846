// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QObject>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QTimer>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/controller_services.h"
#include "app/shell.h"
#include "dock/dock_arranger.h"
#include "dock/dock_item.h"
#include "overlay/dock_snapshot.h"
#include "overlay/edit_mode.h"
#include "overlay/gesture.h"
#include "overlay/render_plan.h"
#include "overlay/ui/edit_session.h"
#include "overlay/ui/overlay_presenter.h"
#include "panel/dock_model.h"
#include "platform/dock_host.h"

class QFileSystemWatcher;
class QMenu;

namespace kestrelle {

class LineWindow;
class ZonePanel;
class ZoneView;
namespace windowing {
class DockWatcher;
class InputMonitor;
class ZoneButtonGrab;
}  // namespace windowing

// The centre of the application: the application's delegate and the owner of everything else. It
// keeps the poll timer, the refresh cycle and the Dock snapshot, and delegates the rest: the
// overlay's windows to the presenter, the gesture on the edit zones to the edit session, and every
// window a user opens to the shell. Its methods are thin: read state, call the pure functions of
// core, hand the result on.
class AppController : public QObject {
  Q_OBJECT
 public:
  // Draws on the Dock of `host`, which must outlive it or be replaced through setHost first.
  explicit AppController(DockHost& host, ControllerServices services = {},
                         QObject* parent = nullptr);
  ~AppController() override;

  // Launch: install the model's callbacks, observe settings and screen changes, watch the
  // modifier keys, start the poll timer, refresh once.
  void applicationDidFinishLaunching();
  // Another launch of the program while this one runs.
  bool applicationShouldHandleReopen();
  // Another Dock came, or none runs: everything read of the old one is dropped, and what depends
  // on the Dock (its window, its access, its list, how it takes the pointer) follows the new one.
  // The old host may go once this returns.
  void setHost(DockHost& host);
  DockHost& host() const { return *host_; }

  // Edit mode follows the Option key (Alt) held alone, while accessibility access is granted.
  void updateEditing(Qt::KeyboardModifiers flags);
  Qt::KeyboardModifiers currentModifiers() const;
  // Edit mode held on without Option, where Option is not heard: a launch with --edit turns it on
  // or off, the panel's "Edit Lines…" turns it on. It ends as EditMode::Hold decides, or with a
  // click on the status item. Without access it is never on: the panel opens to ask for it.
  void toggleHeldEdit();
  void startHeldEdit();

  // The gesture on an edit zone, as the zone reports it. Positions are the pointer's, in the
  // desktop's coordinates.
  void zoneMouseDown(ZoneView* zone, QPointF globalPos);
  void zoneMouseDragged(QPointF globalPos);
  void zoneMouseUp(ZoneView* zone, QPointF globalPos);

  // The shell's actions.
  void togglePanel() { shell_.togglePanel(); }
  void showPanel() { shell_.showPanel(); }
  void closePopover() { shell_.closePopover(); }
  void openAccessibility() { shell_.openAccessibility(); }
  void toggleOpenAtLogin() { shell_.toggleOpenAtLogin(); }
  void showWelcome() { shell_.showWelcome(); }
  QMenu* lineMenu(const std::optional<QString>& key) { return shell_.lineMenu(key); }
  void removeLineFromMenu(const QVariant& represented) { shell_.removeLineFromMenu(represented); }
  void showCustomColor(const ColorTarget& target) { shell_.showCustomColor(target); }

  // The refresh and render cycle. A refresh asked for while one runs (a settings write of its
  // own notifies at once) runs right after it, never inside it.
  void refresh();
  void render();
  void screensChanged();
  void defaultsChanged();
  // The Dock's window mapped or was configured, as the window system reports it: `moved` when it
  // mapped or its frame changed, false for a restack alone.
  void dockChanged(bool moved);
  // The status button leaves while a window that covers the Dock covers it too.
  void followCover();

  // The stored line set ("lineAfter"): read afresh every time, written sorted.
  QSet<QString> selected() const;

  // Sorting the Dock by category, and its one undo.
  void sortByCategory();
  void undoSort();
  QSet<QString> linesNeedingSpace() const;

  // State, for the shell and for tests.
  const DockSnapshot& dock() const { return dock_; }
  const std::vector<DockItem>& items() const { return dock_.items; }
  const std::vector<Gap>& gaps() const { return dock_.gaps; }
  bool horizontal() const { return dock_.horizontal; }
  QRectF dockRect() const { return dock_.rect; }
  double iconSize() const { return dock_.iconSize; }
  bool editing() const { return editing_; }
  const std::optional<Drag>& drag() const { return edit_.gesture(); }
  bool batchUpdating() const { return batchUpdating_; }
  const std::optional<QSet<QString>>& syncedSpacers() const { return syncedSpacers_; }
  DockModel& model() { return model_; }
  Shell& shell() { return shell_; }
  OverlayPresenter& presenter() { return presenter_; }
  EditSession& editSession() { return edit_; }
  const std::map<QString, LineWindow*>& lineWindows(int dock = 0) const {
    return presenter_.lineWindows(dock);
  }
  const std::vector<ZonePanel*>& zonePanels() const { return presenter_.zonePanels(); }
  quint64 windowOperations() const { return presenter_.windowOperations(); }
  StatusItem* statusItem() const { return shell_.statusItem(); }
  Popover* popover() const { return shell_.popover(); }
  PanelView* panel() const { return shell_.panel(); }
  QWidget* welcomeWindow() const { return shell_.welcomeWindow(); }
  const std::optional<ColorTarget>& colorTarget() const { return shell_.colorTarget(); }
  QColorDialog* colorDialog() const { return shell_.colorDialog(); }

 private:
  double mainHeight() const;
  QRectF primaryScreen() const;
  RenderInputs readRenderInputs() const;
  // Edit mode for these modifier keys, with trust as already read.
  void applyEditing(Qt::KeyboardModifiers flags, bool trusted);
  std::chrono::milliseconds now() const;
  // The hold's end is looked at when it is due, not only at the next refresh.
  void scheduleHoldEnd();
  // The poll's interval for what is under way now.
  void pace();
  // A gesture whose release went elsewhere ends here rather than freezing every refresh.
  void endLostGesture();
  // True when nothing that a full refresh reads has changed since the last one: the Dock's items,
  // the program's own settings file, trust, edit mode and the screen. Records what it saw.
  bool unchangedSinceLastTick(const std::optional<std::vector<DockItem>>& read, bool trusted);
  void syncSpacers();
  // Sort or undo through the host's arranger; an alert says why one could not be done.
  void rearrange(bool undo);
  // Applies how a sort or undo ended, at once or once its write was answered.
  void rearranged(const DockArranger::Outcome& outcome);
  // Whether the Dock's list takes spacer tiles: only then do lines get room beyond their gaps.
  bool spacers() const;
  // Access to the Dock as given now: always, where the Dock needs no grant; never without a Dock.
  bool trusted() const;
  // The lines after a rearrangement: drawn anew, not skipped as unchanged.
  void redrawRearranged();
  void mirrorIntoModel(bool trusted);
  // A burst of the Dock window's events is over: read the Dock, and again while it still moves.
  void dockSettled();
  // True while the Dock shows no icons where its items say (hidden at its edge, or zoomed under
  // the pointer): no line or zone stands there then.
  bool dockAway() const;

  // What depends on the host: its window's watcher, Alt's clicks where its shell takes the
  // pointer, the settings heard while its poll rests.
  void followHost();

  DockHost* host_;
  // The host's traits and its grant, read once as it is taken.
  DockTraits traits_;
  DockAccess* access_;
  ControllerServices services_;
  bool launched_ = false;
  // A launch that found no Dock greets the user once one comes, where it would have at launch.
  bool greetWhenDockComes_ = false;
  // Launched with access not yet known: greeted once the host knows it, only if not given.
  bool greetWhenAccessKnown_ = false;
  DockSnapshot dock_;
  std::optional<QSet<QString>> syncedSpacers_;
  bool batchUpdating_ = false;
  // A sort or undo waits for the Dock's store to answer; past this long, an alert says so.
  static constexpr int kSlowAnswerMs = 2000;
  bool rearrangeWaiting_ = false;
  quint64 rearrangeGeneration_ = 0;
  bool editing_ = false;
  EditMode::Hold hold_;
  QTimer holdEnd_;
  DockModel model_;
  QTimer timer_;
  int pollMs_ = 0;
  // Another process's writes to the settings, while the poll rests.
  QFileSystemWatcher* prefsWatcher_ = nullptr;
  std::unique_ptr<windowing::DockWatcher> dockWatcher_;
  // Gathers a burst of the Dock window's events into one refresh, shortly after the last; then
  // reads again while the Dock's items still move.
  QTimer dockSettle_;
  int dockFollowReads_ = 0;
  std::unique_ptr<windowing::InputMonitor> modifierMonitor_;
  // Alt's clicks held for the zones while editing, where the Dock's shell takes the pointer over
  // the Dock; none elsewhere.
  std::unique_ptr<windowing::ZoneButtonGrab> zoneButtons_;
  // With it, the pointer's place read while editing: the zones hear no entering there either.
  QTimer zoneHover_;
  // The window system as the overlay asks it, before the presenter that uses it.
  std::unique_ptr<OverlaySystem> overlaySystem_;
  OverlayPresenter presenter_;
  EditSession edit_;
  // After the model: its windows observe the model and go first.
  Shell shell_;

  // One pass of the refresh cycle.
  void refreshOnce();
  // A choice of the shell was written: refresh, unless the write's own notification did already.
  void settingsWritten();
  bool refreshing_ = false;
  bool refreshAgain_ = false;

  // What the last full refresh saw. The settings are known by their store's generation, which
  // changes with every write of this process and every change another process makes.
  std::optional<quint64> settingsSeen_;
  bool trustSeen_ = false;
  bool editingSeen_ = false;
  bool awaySeen_ = false;
  QRectF screenSeen_;
  // Until the modifier state is first read, and whenever it was last read with a key held.
  bool modifierMayBeHeld_ = true;
};

}  // namespace kestrelle
