#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "dock/accessibility.h"

namespace kestrelle {

// The Dock Kestrelle draws on, and all that differs from one Dock to another: reading its items
// and frames, knowing its window, telling when it changed, whether reading it needs the user's
// grant, and whether its own list of items may be rewritten. Everything else (gaps, lines, zones,
// menus, the panel) is the same on every Dock.
class DockHost : public QObject {
  Q_OBJECT
 public:
  // How its window is known among the desktop's: by title, by window class, or both.
  struct Window {
    QByteArray title;
    QByteArray windowClass;
  };

  using QObject::QObject;

  virtual QString name() const = 0;
  virtual ax::Client& accessibility() = 0;
  // Whether reading the Dock needs the user's grant; without one, access always counts as given.
  virtual bool needsGrant() const = 0;
  virtual bool isTrusted() = 0;
  // Whether Kestrelle may rewrite the Dock's own list (spacer tiles, sorting).
  virtual bool rearrangeable() const = 0;
  virtual Window window() const = 0;
  // The Dock's window mapped or moved: whatever was read of it may be stale.
  virtual void windowMoved() {}
  // Whether the Dock's icons grow and move apart under the pointer, away from the frames it
  // reports.
  virtual bool zoomsUnderPointer() const { return false; }
  // Whether the Dock tells of every change itself (changed(), its window's events), so that the
  // poll may rest while nothing is under way and stand only as a slow safety net.
  virtual bool announcesChanges() const { return false; }

 signals:
  // Something the Dock shows may have changed, as the Dock itself told: refresh now.
  void changed();
};

// The simulated Dock: read over its accessibility socket, behind the privacy record's grant.
std::unique_ptr<DockHost> makeSimulatedDockHost();

// Which Dock to use, by the name given on the command line.
enum class DockChoice { Automatic, Simulated, Plank };
std::optional<DockChoice> dockChoiceFrom(const QString& name);

}  // namespace kestrelle
