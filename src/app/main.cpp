// kestrelle: the menu-bar agent that draws separator lines over the Dock. It never starts the
// Dock; it follows whichever Dock runs.
#include <QApplication>
#include <clocale>

#include "app/app_controller.h"
#include "platform/socket_ax_client.h"
#include "platform/trust.h"

int main(int argc, char** argv) {
  using namespace kestrelle;

  QApplication app(argc, argv);
  // Property-list reals use the C decimal point; Qt has just switched to the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  app.setQuitOnLastWindowClosed(false);
  app.setApplicationName(QStringLiteral("Kestrelle"));

  SocketAxClient accessibility;
  AppController controller(
      {.accessibility = &accessibility, .isTrusted = [] { return Trust::isProcessTrusted(); }});
  controller.applicationDidFinishLaunching();
  return app.exec();
}
