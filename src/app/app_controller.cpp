#include "app/app_controller.h"

#include <QColorDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "app/input_monitor.h"
#include "app/popover.h"
#include "app/status_item.h"
#include "app/trust_prompt.h"
#include "dock/item_key.h"
#include "overlay/stacking.h"
#include "overlay/ui/line_window.h"
#include "overlay/ui/window_system.h"
#include "overlay/ui/zone_panel.h"
#include "settings/line_settings.h"
#include "settings/prefs_store.h"

namespace kestrelle {
namespace {

// How long the Dock's window must be still before its items are read again.
constexpr int kDockSettleMs = 15;

}  // namespace

AppController::AppController(ControllerServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

AppController::~AppController() {
  for (auto& [key, window] : lineWindows_) delete window;
  for (ZonePanel* panel : zonePanels_) delete panel;
  delete colorDialog_;
  popover_.reset();
}

void AppController::applicationDidFinishLaunching() {
  statusItem_ = std::make_unique<StatusItem>();
  connect(statusItem_.get(), &StatusItem::clicked, this, &AppController::togglePanel);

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
  modifierMonitor_->setOnButtonPress([this] { clickedAnywhere(); });
  dockSettle_.setSingleShot(true);
  dockSettle_.setInterval(kDockSettleMs);
  connect(&dockSettle_, &QTimer::timeout, this, &AppController::refresh);
  dockWatcher_ =
      std::make_unique<windowing::DockWatcher>([this](bool moved) { dockChanged(moved); });

  // The poll stays the safety net for whatever the Dock's window does not show. Tests slow it
  // down to show that a change of the Dock is followed without it.
  const int pollMs = qEnvironmentVariableIntValue("KESTRELLE_TEST_POLL_MS");
  timer_.setInterval(pollMs > 0 ? pollMs : static_cast<int>(Style::pollInterval * 1000));
  connect(&timer_, &QTimer::timeout, this, &AppController::refresh);
  timer_.start();
  refresh();

  // Every launch without access greets the user, and the first launch in any case.
  if (!(model_.trusted() && Preferences::standard().boolForKey(QStringLiteral("welcomeShown"))))
    showWelcome();
}

void AppController::screensChanged() {
  lastRender_.clear();
  refresh();
}

void AppController::defaultsChanged() {
  refresh();
}

QSet<QString> AppController::selected() const {
  const QStringList& keys = LineSet::current();
  return QSet<QString>(keys.cbegin(), keys.cend());
}

void AppController::setSelected(const QSet<QString>& keys) {
  QStringList sorted(keys.cbegin(), keys.cend());
  std::sort(sorted.begin(), sorted.end(), scalarLess);
  LineSet::save(sorted);
}

double AppController::mainHeight() const {
  if (services_.mainHeight) return services_.mainHeight();
  const QScreen* primary = QGuiApplication::primaryScreen();
  return primary ? primary->geometry().height() : 0.0;
}

QSizeF AppController::mainSize() const {
  double width = 0;
  if (services_.mainWidth) {
    width = services_.mainWidth();
  } else if (const QScreen* primary = QGuiApplication::primaryScreen()) {
    width = primary->geometry().width();
  }
  return QSizeF(width, mainHeight());
}

QPointF AppController::primaryOrigin() const {
  if (services_.primaryOrigin) return services_.primaryOrigin();
  const QScreen* primary = QGuiApplication::primaryScreen();
  return primary ? QPointF(primary->geometry().topLeft()) : QPointF();
}

QPointF AppController::toWindowSpace(QPointF globalPos) const {
  return Geometry::fromScreen(globalPos, mainHeight(), primaryOrigin());
}

QRectF AppController::toDesktop(const QRectF& windowRect) const {
  return Geometry::toScreen(windowRect, mainHeight(), primaryOrigin());
}

QRectF AppController::fromDesktop(const QRectF& desktopRect) const {
  // The mirror is its own inverse once the primary screen's offset is taken off.
  return Geometry::toScreen(desktopRect.translated(-primaryOrigin()), mainHeight());
}

void AppController::dockChanged(bool moved) {
  // At once, so the Dock never covers the lines for longer than its own event takes.
  restackOverlays();
  // A window that mapped or changed its frame may hold items that moved; the refresh waits until
  // the burst of events is over.
  if (moved) dockSettle_.start();
}

void AppController::restackOverlays() {
  const Stacking::WindowId dock = dockWatcher_ ? dockWatcher_->dockWindow() : 0;
  if (dock == 0) return;
  std::vector<Stacking::WindowId> zones;
  std::vector<Stacking::WindowId> lines;
  for (ZonePanel* panel : zonePanels_) {
    if (panel->isVisible()) zones.push_back(panel->internalWinId());
  }
  for (auto& [key, window] : lineWindows_) {
    if (window->isVisible()) lines.push_back(window->internalWinId());
  }
  const std::vector<Stacking::Restack> steps = Stacking::aboveDock(dock, zones, lines);
  windowing::restack(steps);
  windowOps_ += steps.size();
}

}  // namespace kestrelle
