// The shell's actions: the settings panel, the accessibility settings, open at login and a second
// launch.
#include <QApplication>
#include <QMessageBox>

#include "app/app_controller.h"
#include "app/trust_prompt.h"
#include "platform/login_item.h"
#include "platform/workspace.h"

namespace kestrelle {

// Shows rather than toggles, so a panel already open stays open; without a status item showPanel()
// returns early and nothing appears.
bool AppController::applicationShouldHandleReopen() {
  showPanel();
  return false;
}

void AppController::openAccessibility() {
  // An unset isTrusted counts as no access, so the prompt is shown then too.
  const bool trusted = services_.isTrusted && services_.isTrusted();
  if (!trusted) {
    if (services_.promptForTrust) {
      services_.promptForTrust();
    } else {
      // Built on first need and kept in the member, so later calls show the same prompt. Its
      // callback captures this and must not run after the controller is gone.
      if (!trustPrompt_) {
        trustPrompt_ = std::make_unique<TrustPrompt>(
            [this] { openUrl(Workspace::accessibilitySettingsUrl()); });
      }
      trustPrompt_->show();
    }
  }
  openUrl(Workspace::accessibilitySettingsUrl());
}

bool AppController::openUrl(const QUrl& url) {
  if (services_.openUrl) return services_.openUrl(url);
  return Workspace::openUrl(url);
}

void AppController::toggleOpenAtLogin() {
  // The direction comes from the login item as it is now, not from the model, which may be out of
  // date.
  const std::optional<QString> error = LoginItem::isEnabled()
                                           ? LoginItem::disable()
                                           : LoginItem::enable(QApplication::applicationFilePath());
  if (error) {
    const QString message = QStringLiteral("Couldn't change Open at Login");
    if (services_.showAlert) {
      services_.showAlert(message, *error);
    } else {
      QMessageBox alert(QMessageBox::Warning, QStringLiteral("Kestrelle"), message,
                        QMessageBox::Ok);
      alert.setInformativeText(*error);
      // Blocks in a nested event loop until dismissed, so the model is corrected only afterwards.
      alert.exec();
    }
  }
  // The state as it really is, whatever the switch did.
  model_.setOpenAtLogin(LoginItem::isEnabled());
}

}  // namespace kestrelle
