// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "app/app_controller.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include "app/status_item.h"
#include "app/windowing_overlay_system.h"
#include "overlay/edit_mode.h"
#include "overlay/ui/zone_panel.h"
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

// How long the Dock's window must be still before its items are read again.
constexpr int kDockSettleMs = 15;
// How long a press may go on without its button before the gesture is taken for lost: long
// enough for a release already on its way to arrive first.
constexpr int kLostPressMs = 150;
// How often the pointer's place is read while editing where the zones hear no entering: often
// enough for the preview to follow the hand, and only while Alt is held.
constexpr int kZoneHoverMs = 40;
// The poll beside a Dock that announces its changes, while nothing is under way: only a safety net
// for a change that went unannounced.
constexpr int kRestingPollMs = 5000;

}  // namespace

AppController::AppController(DockHost& host, ControllerServices services, QObject* parent)
    : QObject(parent),
      host_(&host),
      traits_(host.traits()),
      access_(host.access()),
      services_(std::move(services)),
      overlaySystem_(std::make_unique<WindowingOverlaySystem>()),
      presenter_(*overlaySystem_,
                 [this] { return dockWatcher_ ? dockWatcher_->dockTopLevel() : 0; }),
      edit_(presenter_, dock_),
      shell_(model_, host, services_) {
  presenter_.setBackdrop(traits_.backdrop);
  model_.setDock(traits_.isDock, traits_.welcome, traits_.words);
  connect(host_, &DockHost::changed, this, &AppController::refresh);
  connect(&presenter_, &OverlayPresenter::zonePressed, &edit_, &EditSession::press);
  connect(&presenter_, &OverlayPresenter::zoneDragged, &edit_, &EditSession::drag);
  connect(&presenter_, &OverlayPresenter::zoneReleased, &edit_, &EditSession::release);
  connect(&presenter_, &OverlayPresenter::zonePressLost, &edit_, &EditSession::cancel);
  connect(&presenter_, &OverlayPresenter::lineMenuRequested, &shell_, &Shell::popUpLineMenu);
  // A menu takes the pointer, and with it the release of any gesture under way.
  connect(&shell_, &Shell::lineMenuOpening, &edit_, &EditSession::cancel);
  connect(&shell_, &Shell::refreshWanted, this, &AppController::refresh);
  connect(&shell_, &Shell::settingsWritten, this, &AppController::settingsWritten);
  connect(&edit_, &EditSession::ended, this, [this] {
    hold_.used(now());
    presenter_.forgetLastRender();
    refresh();
  });
  // Where Option is not heard, the panel offers its own way into edit mode.
  model_.offersEditLines = !windowing::InputMonitor::hearsOptionEverywhere();
  holdEnd_.setSingleShot(true);
  connect(&holdEnd_, &QTimer::timeout, this, [this] { updateEditing(currentModifiers()); });
  // A click on the status item ends a hold: the user's "done" where no key can say it.
  shell_.takeStatusClick = [this] {
    if (!editing_ || !hold_.on(now())) return false;
    hold_.stop();
    updateEditing(currentModifiers());
    return true;
  };
}

AppController::~AppController() = default;

void AppController::applicationDidFinishLaunching() {
  shell_.install();

  // The model's callbacks hold the controller weakly: once it is gone they do nothing.
  const QPointer<AppController> self(this);
  auto call = [self](void (AppController::*action)()) {
    return [self, action] {
      if (self) (self.data()->*action)();
    };
  };
  model_.onToggleLogin = call(&AppController::toggleOpenAtLogin);
  model_.onOpenAccessibility = call(&AppController::openAccessibility);
  model_.onSort = call(&AppController::sortByCategory);
  model_.onUndoSort = call(&AppController::undoSort);

  // Nothing reads it any more: whether a line gets room is decided line by line.
  Preferences::standard().removeObject(QStringLiteral("spaceAroundLines"));

  model_.onCustomDefaultColor = [self] {
    if (self) self->showCustomColor(ColorTarget::defaultColor());
  };
  model_.onShowWelcome = call(&AppController::showWelcome);
  model_.onEditLines = call(&AppController::startHeldEdit);

  // Only writes to our own domain stand for the defaults-changed notification.
  connect(&Preferences::instance(), &Preferences::changed, this, [this](const QString& domain) {
    if (domain == Preferences::standard().name()) defaultsChanged();
  });
  auto watchScreen = [this](QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, &AppController::screensChanged);
  };
  for (QScreen* screen : QGuiApplication::screens()) watchScreen(screen);
  connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
    watchScreen(screen);
    screensChanged();
  });
  connect(qGuiApp, &QGuiApplication::screenRemoved, this, &AppController::screensChanged);
  connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &AppController::screensChanged);

  modifierMonitor_ =
      std::make_unique<windowing::InputMonitor>([this] { updateEditing(currentModifiers()); });
  modifierMonitor_->setOnButtonPress([this] { shell_.clickedAnywhere(); });
  zoneHover_.setInterval(kZoneHoverMs);
  connect(&zoneHover_, &QTimer::timeout, this, [this] {
    if (!edit_.active()) presenter_.hoverAt(QPointF(QCursor::pos()));
  });
  dockSettle_.setSingleShot(true);
  connect(&dockSettle_, &QTimer::timeout, this, &AppController::dockSettled);
  followHost();

  // The poll stays the safety net for whatever the Dock's window does not show. Tests slow it
  // down to show that a change of the Dock is followed without it.
  const int pollMs = qEnvironmentVariableIntValue("KESTRELLE_TEST_POLL_MS");
  pollMs_ = pollMs > 0 ? pollMs : static_cast<int>(Style::pollInterval * 1000);
  timer_.setInterval(pollMs_);
  connect(&timer_, &QTimer::timeout, this, &AppController::refresh);
  launched_ = true;
  if (traits_.isDock) timer_.start();
  refresh();

  // Every launch without access greets the user, and the first launch in any case. A launch
  // before any Dock runs (at login, beside the Dock's own start) waits for one to say so.
  const bool shown = Preferences::standard().boolForKey(QStringLiteral("welcomeShown"));
  if (shown && traits_.isDock && !model_.trusted() && access_ && !access_->known())
    greetWhenAccessKnown_ = true;
  else if (!shown || (traits_.isDock && !model_.trusted()))
    showWelcome();
  else if (!traits_.isDock)
    greetWhenDockComes_ = true;
}

bool AppController::applicationShouldHandleReopen() {
  showPanel();
  return false;
}

void AppController::screensChanged() {
  // The Dock's frames were read against the screens as they were (the primary screen's origin
  // among them): read them again.
  host_->windowMoved();
  presenter_.forgetLastRender();
  refresh();
}

void AppController::defaultsChanged() {
  refresh();
}

QSet<QString> AppController::selected() const {
  return LineSet::read();
}

double AppController::mainHeight() const {
  if (services_.mainHeight) return services_.mainHeight();
  const QScreen* primary = QGuiApplication::primaryScreen();
  return primary ? primary->geometry().height() : 0.0;
}

QRectF AppController::primaryScreen() const {
  double width = 0;
  if (services_.mainWidth) {
    width = services_.mainWidth();
  } else if (const QScreen* primary = QGuiApplication::primaryScreen()) {
    width = primary->geometry().width();
  }
  QPointF origin;
  if (services_.primaryOrigin) {
    origin = services_.primaryOrigin();
  } else if (const QScreen* primary = QGuiApplication::primaryScreen()) {
    origin = primary->geometry().topLeft();
  }
  return QRectF(origin, QSizeF(width, mainHeight()));
}

void AppController::dockChanged(bool moved) {
  // At once, so the Dock never covers the lines for longer than its own event takes.
  presenter_.restack();
  // A window that mapped or changed its frame may hold items that moved; the refresh waits until
  // the burst of events is over.
  if (!moved) return;
  host_->windowMoved();
  dockFollowReads_ = 0;
  dockSettle_.start(kDockSettleMs);
}

void AppController::followCover() {
  StatusItem* item = statusItem();
  if (!item || !item->window()) return;
  item->setCovered(dockWatcher_->coversToo(item->window()->internalWinId()));
}

Qt::KeyboardModifiers AppController::currentModifiers() const {
  if (services_.modifiers) return services_.modifiers();
  // The global state from the window system, not the last event this process happened to see.
  return QGuiApplication::queryKeyboardModifiers();
}

void AppController::updateEditing(Qt::KeyboardModifiers flags) {
  modifierMayBeHeld_ = flags != Qt::NoModifier;
  applyEditing(flags, trusted());
  pace();
}

void AppController::pace() {
  // A modifier held or a gesture under way keeps the quick poll: it is what ends a release that
  // went astray. Without global key events it is how a key is seen at all. A rewrite of the Dock
  // under way keeps it too: the first tick after it catches up. Without a Dock there is nothing
  // to look at: the session's watchers tell when one comes.
  if (!traits_.isDock || !launched_) {
    timer_.stop();
    return;
  }
  const bool resting = traits_.pacing == DockTraits::Pacing::Announced && modifierMonitor_ &&
                       modifierMonitor_->global() && !modifierMayBeHeld_ && !edit_.active() &&
                       !batchUpdating_;
  const int interval = resting ? std::max(pollMs_, kRestingPollMs) : pollMs_;
  // Only on a change: setting the interval starts the timer again.
  if (timer_.interval() != interval) timer_.setInterval(interval);
}

std::chrono::milliseconds AppController::now() const {
  if (services_.now) return services_.now();
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

void AppController::toggleHeldEdit() {
  if (!trusted()) {
    // Edit mode needs access: the panel says how to give it.
    hold_.stop();
    showPanel();
    return;
  }
  hold_.toggle(now());
  updateEditing(currentModifiers());
}

void AppController::startHeldEdit() {
  closePopover();
  if (!trusted()) return;
  hold_.start(now());
  updateEditing(currentModifiers());
}

void AppController::scheduleHoldEnd() {
  const std::optional<std::chrono::milliseconds> left = hold_.left(now());
  if (!left) {
    holdEnd_.stop();
    return;
  }
  // A little past the end, so that the hold has surely run out when it is looked at.
  holdEnd_.start(int(left->count()) + 10);
}

void AppController::applyEditing(Qt::KeyboardModifiers flags, bool trusted) {
  const bool force = EditMode::forcedBy(qgetenv(EditMode::forceVariable));
  const bool held = hold_.on(now());
  const std::optional<std::chrono::milliseconds> holdLeft = hold_.left(now());
  scheduleHoldEnd();
  const bool wanted = EditMode::wanted(flags, trusted, force || held);
  // Held on without Alt, a click with no key held must reach the zones over the Dock's shell too;
  // the hold may end while Alt keeps edit mode on.
  if (zoneButtons_ && zoneButtons_->enabled()) zoneButtons_->setEnabled(true, holdLeft);
  // Never in the middle of a gesture: releasing Option mid-drag keeps the zones until the release.
  if (wanted == editing_ || edit_.active()) return;
  editing_ = wanted;
  if (zoneButtons_) {
    zoneButtons_->setEnabled(editing_, holdLeft);
    if (editing_) {
      zoneHover_.start();
    } else {
      zoneHover_.stop();
    }
  }
  // A zone may have left its cursor behind.
  if (!editing_) presenter_.resetZoneCursors();
  render();
}

void AppController::endLostGesture() {
  if (!edit_.active() || windowing::primaryButtonHeld()) return;
  QTimer::singleShot(kLostPressMs, this, [this] {
    if (edit_.active() && !windowing::primaryButtonHeld()) edit_.cancel();
  });
}

void AppController::zoneMouseDown(ZoneView* zone, QPointF globalPos) {
  if (!zone || !zone->gap) return;
  edit_.press(*zone->gap, zone->hasLine(), globalPos);
}

void AppController::zoneMouseDragged(QPointF globalPos) {
  edit_.drag(globalPos);
}

void AppController::zoneMouseUp(ZoneView*, QPointF globalPos) {
  edit_.release(globalPos);
}

}  // namespace kestrelle
