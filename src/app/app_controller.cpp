#include "app/app_controller.h"

#include <QGuiApplication>
#include <QScreen>

#include "dock/item_key.h"
#include "overlay/ui/line_window.h"
#include "overlay/ui/x11_support.h"
#include "settings/line_settings.h"
#include "settings/prefs_store.h"

namespace kestrelle {

AppController::AppController(ControllerServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

AppController::~AppController() {
  for (auto& [key, window] : lineWindows_) delete window;
}

void AppController::applicationDidFinishLaunching() {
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

  mapWatcher_ = std::make_unique<x11::ForeignMapWatcher>([this] { raiseOverlays(); });

  timer_.setInterval(static_cast<int>(Style::pollInterval * 1000));
  connect(&timer_, &QTimer::timeout, this, &AppController::refresh);
  timer_.start();
  refresh();
}

void AppController::screensChanged() {
  lastRender_.clear();
  refresh();
}

void AppController::defaultsChanged() {
  refresh();
}

QSet<QString> AppController::selected() const {
  const QStringList keys = Preferences::standard()
                               .stringArrayForKey(QString::fromLatin1(kDefaultsKey))
                               .value_or(QStringList{});
  return QSet<QString>(keys.cbegin(), keys.cend());
}

void AppController::setSelected(const QSet<QString>& keys) {
  QStringList sorted(keys.cbegin(), keys.cend());
  std::sort(sorted.begin(), sorted.end(), scalarLess);
  Preferences::standard().setObject(QString::fromLatin1(kDefaultsKey), sorted);
}

QMenu* AppController::lineMenu(const QString&) {
  return nullptr;
}

double AppController::mainHeight() const {
  if (services_.mainHeight) return services_.mainHeight();
  const QScreen* primary = QGuiApplication::primaryScreen();
  return primary ? primary->geometry().height() : 0.0;
}

void AppController::raiseOverlays() {
  // Deferred: the foreign window's map is still being processed when we hear of it.
  QTimer::singleShot(0, this, [this] {
    for (auto& [key, window] : lineWindows_) {
      if (window->isVisible()) window->raise();
    }
    x11::flush();
  });
}

}  // namespace kestrelle
