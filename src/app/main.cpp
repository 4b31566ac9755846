// kestrelle: the menu-bar agent that draws separator lines over the Dock. It never starts the
// Dock; it follows whichever Dock runs.
#include <QApplication>
#include <clocale>

#include "app/app_controller.h"
#include "dock/dock_prefs.h"
#include "platform/dock_process.h"
#include "platform/socket_ax_client.h"
#include "platform/trust.h"
#include "settings/settings_migration.h"

int main(int argc, char** argv) {
  using namespace kestrelle;

  // Before anything reads a setting, so every later read sees the copied values. The process is
  // still in the C locale here.
  SettingsMigration::run();

  QApplication app(argc, argv);
  // Property-list reals use the C decimal point; Qt has just switched to the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  app.setQuitOnLastWindowClosed(false);
  app.setApplicationName(QStringLiteral("Kestrelle"));

  DockPrefs::setRestarter([] { DockProcess::restart(); });
  SocketAxClient accessibility;
  AppController controller({.accessibility = &accessibility,
                            .isTrusted = [] { return Trust::isProcessTrusted(); },
                            .mainHeight = {}});
  controller.applicationDidFinishLaunching();
  return app.exec();
}
