// The welcome window: created on first use, kept for the life of the process, and brought back
// to the front when access arrives while it is open.
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "app/app_controller.h"
#include "overlay/ui/window_system.h"
#include "panel/ui/welcome_view.h"
#include "settings/prefs_store.h"

namespace kestrelle {

void AppController::showWelcome() {
  closePopover();
  if (!welcomeWindow_) {
    const QPointer<AppController> self(this);
    auto window = std::make_unique<WelcomeView>(model_, [self] {
      // Closing only hides: the next showWelcome() brings back the same window.
      if (self && self->welcomeWindow_) self->welcomeWindow_->close();
    });
    window->setWindowTitle(QStringLiteral("Kestrelle"));
    // Titled and closable; its size is fixed by the content, so it cannot be resized.
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect frame(QPoint(), window->size());
      frame.moveCenter(screen->availableGeometry().center());
      window->move(frame.topLeft());
    }
    welcomeWindow_ = std::move(window);
  }
  // Not over a damaged file: that is set aside only for a change the user made.
  if (!Preferences::standard().isDamaged())
    Preferences::standard().setBool(QStringLiteral("welcomeShown"), true);
  welcomeWindow_->show();
  welcomeWindow_->raise();
  welcomeWindow_->activateWindow();
  windowing::flush();
}

void AppController::bringWelcomeToFront() {
  if (!welcomeWindow_ || !welcomeWindow_->isVisible()) return;
  welcomeWindow_->raise();
  welcomeWindow_->activateWindow();
  windowing::flush();
}

}  // namespace kestrelle
