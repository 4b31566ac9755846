// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The shell's windows: the status item and its popover, the welcome window, the accessibility
// prompt and open at login.
#include "app/shell.h"

#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

#include "app/popover.h"
#include "app/status_item.h"
#include "app/trust_prompt.h"
#include "panel/dock_model.h"
#include "panel/ui/panel_view.h"
#include "panel/ui/welcome_view.h"
#include "platform/dock_host.h"
#include "platform/login_item.h"
#include "platform/windowing/window_system.h"
#include "platform/workspace.h"
#include "settings/prefs_store.h"

namespace kestrelle {

Shell::Shell(DockModel& model, DockHost& host, const ControllerServices& services, QObject* parent)
    : QObject(parent),
      model_(model),
      access_(host.access()),
      isDock_(host.traits().isDock),
      services_(services) {}

Shell::~Shell() {
  delete colorDialog_;
  popover_.reset();
}

void Shell::install() {
  statusItem_ = std::make_unique<StatusItem>();
  connect(statusItem_.get(), &StatusItem::clicked, this, [this] {
    if (takeStatusClick && takeStatusClick()) return;
    togglePanel();
  });
}

void Shell::setHost(DockHost& host) {
  access_ = host.access();
  isDock_ = host.traits().isDock;
  // The prompt words its own Dock's access.
  trustPrompt_.reset();
}

bool Shell::isTrusted() const {
  return !access_ || access_->trusted();
}

void Shell::togglePanel() {
  if (popover_ && popover_->isVisible()) {
    closePopover();
    return;
  }
  // Where the tray does not tell the item's place, the press on the item has already closed the
  // panel as a press elsewhere: the click that follows means "close", not "open again".
  if (popover_ && statusItem_ && statusItem_->anchor().isEmpty() &&
      popover_->closedByPressWithin(std::chrono::milliseconds(600)))
    return;
  showPanel();
}

void Shell::showPanel() {
  if (!statusItem_) return;
  model_.setOpenAtLogin(LoginItem::isEnabled());
  emit refreshWanted();
  if (!popover_) {
    panel_ = new PanelView(model_);
    popover_ = std::make_unique<Popover>(panel_);
  }
  popover_->showFor(statusItem_->anchor(), statusItem_->clickedAt());
}

void Shell::closePopover() {
  if (popover_) popover_->close();
}

void Shell::clickedAnywhere() {
  if (!popover_ || !popover_->isVisible()) return;
  // The status item toggles the panel itself; the colour dialog works beside it.
  QList<QRect> spared;
  if (statusItem_) spared.append(statusItem_->anchor());
  if (colorDialog_ && colorDialog_->isVisible()) spared.append(colorDialog_->frameGeometry());
  popover_->pressedAt(QCursor::pos(), spared);
}

void Shell::openAccessibility() {
  // No Dock, nothing to grant: no prompt and no settings of another system.
  if (!isDock_) return;
  // A host that can give access itself needs no prompt and no settings window: the user's press
  // was the word.
  if (!isTrusted() && access_->turnOn()) return;
  if (!isTrusted()) {
    if (services_.promptForTrust) {
      services_.promptForTrust();
    } else {
      if (!trustPrompt_) {
        trustPrompt_ = std::make_unique<TrustPrompt>(
            access_->prompt(), [this] { openUrl(Workspace::accessibilitySettingsUrl()); });
      }
      trustPrompt_->show();
    }
  }
  openUrl(Workspace::accessibilitySettingsUrl());
}

bool Shell::openUrl(const QUrl& url) {
  if (services_.openUrl) return services_.openUrl(url);
  return Workspace::openUrl(url);
}

void Shell::toggleOpenAtLogin() {
  const std::optional<QString> error =
      LoginItem::isEnabled()
          ? LoginItem::disable()
          : LoginItem::enable(QApplication::applicationFilePath(), loginArguments);
  if (error) alert(tr("Couldn't change Open at Login"), *error);
  // The state as it really is, whatever the switch did.
  model_.setOpenAtLogin(LoginItem::isEnabled());
}

void Shell::alert(const QString& message, const QString& detail) {
  if (services_.showAlert) {
    services_.showAlert(message, detail);
    return;
  }
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Kestrelle"), message, QMessageBox::Ok);
  box.setInformativeText(detail);
  box.exec();
}

void Shell::showWelcome() {
  closePopover();
  if (!welcomeWindow_) {
    const QPointer<Shell> self(this);
    auto window = std::make_unique<WelcomeView>(model_, [self] {
      // Closing only hides: the next showWelcome() brings back the same window.
      if (self && self->welcomeWindow_) self->welcomeWindow_->close();
    });
    window->setWindowTitle(QStringLiteral("Kestrelle"));
    window->setAccessibleName(tr("Welcome to Kestrelle"));
    // Titled and closable; its size follows the content (resizable only where the screen is too
    // short for it, see Welcome::fitWindow).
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

void Shell::bringWelcomeToFront() {
  if (!welcomeWindow_ || !welcomeWindow_->isVisible()) return;
  welcomeWindow_->raise();
  welcomeWindow_->activateWindow();
  windowing::flush();
}

}  // namespace kestrelle
