#pragma once

#include <QPointF>
#include <QString>
#include <Qt>
#include <functional>

#include "platform/windowing/window_system.h"

class QUrl;

namespace kestrelle {

namespace ax {
class Client;
}
namespace LauncherSort {
class Store;
}

// What the controller and its shell need of the operating system, so tests can hand them
// stand-ins. Unset functions fall back to the real thing.
struct ControllerServices {
  ax::Client* accessibility = nullptr;
  std::function<bool()> isTrusted;
  // How the Dock's window is known, to follow it and stack the overlays above it.
  windowing::DockWindowMatch dockWindow;
  // True when the Dock keeps a list of its own that Kestrelle may rewrite (spacer tiles, sorting);
  // a Dock without one keeps every line within its gap instead.
  bool rearrangeable = true;
  // True when the Dock tells of every change itself: the poll then rests at a slow pace while no
  // modifier key is held and no gesture is under way, as long as key changes arrive as events.
  bool dockAnnouncesChanges = false;
  // A Dock whose order is a list of launcher files (Plank): sorting and its undo rewrite that list
  // instead of the simulated Dock's, and say so when they could not.
  LauncherSort::Store* launchers = nullptr;
  // Told when the Dock's window mapped or moved, before the refresh that follows reads the Dock.
  std::function<void()> dockMoved;
  // True when the Dock's icons grow and move apart under the pointer, so no line may stand over
  // it while the pointer is there; never if unset.
  std::function<bool()> zoomsUnderPointer;
  std::function<double()> mainHeight;  // height of the primary screen; the real screen if unset
  std::function<double()> mainWidth;   // and its width
  // Where the primary screen's top-left corner lies on the desktop; the real screen's if unset.
  std::function<QPointF()> primaryOrigin;
  // The modifier keys held now; read from the window system if unset.
  std::function<Qt::KeyboardModifiers()> modifiers;
  // Opens a link as the workspace would; the Linux stand-in if unset.
  std::function<bool(const QUrl&)> openUrl;
  // Shows the system's accessibility prompt; our own small dialog if unset.
  std::function<void()> promptForTrust;
  // Shows the alert of a failed switch or sort; a modal message box if unset.
  std::function<void(const QString& message, const QString& detail)> showAlert;
};

}  // namespace kestrelle
