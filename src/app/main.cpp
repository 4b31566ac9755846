// kestrelle: the menu-bar agent that draws separator lines over the Dock. It never starts the
// Dock; it follows whichever Dock runs.
#include <QApplication>
#include <QCoreApplication>
#include <clocale>

#include "app/app_controller.h"
#include "dock/dock_prefs.h"
#include "platform/dock_process.h"
#include "platform/single_instance.h"
#include "platform/socket_ax_client.h"
#include "platform/trust.h"
#include "settings/settings_migration.h"

int main(int argc, char** argv) {
  using namespace kestrelle;

  // One instance per session: a later launch asks the running one to open its panel and leaves,
  // so two processes never both draw lines.
  SingleInstance instance;
  if (!instance.isPrimary()) {
    QCoreApplication handover(argc, argv);
    SingleInstance::notifyPrimary();
    return 0;
  }

  // Before anything reads a setting, so every later read sees the copied values. The process is
  // still in the C locale here.
  SettingsMigration::run();

  QApplication app(argc, argv);
  // Property-list reals use the C decimal point; Qt has just switched to the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  // An agent: no main window, no taskbar entry, and closing a dialog never ends it.
  app.setQuitOnLastWindowClosed(false);
  app.setApplicationName(QStringLiteral("Kestrelle"));

  DockPrefs::setRestarter([] { DockProcess::restart(); });
  SocketAxClient accessibility;
  AppController controller(
      {.accessibility = &accessibility, .isTrusted = [] { return Trust::isProcessTrusted(); }});
  instance.listen();
  QObject::connect(&instance, &SingleInstance::reopenRequested, &controller,
                   [&controller] { controller.applicationShouldHandleReopen(); });
  controller.applicationDidFinishLaunching();
  return app.exec();
}
