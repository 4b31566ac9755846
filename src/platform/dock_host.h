#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

#include "dock/accessibility.h"
#include "panel/host_words.h"
#include "panel/welcome_rules.h"

namespace kestrelle {

class DockArranger;

// The Dock Kestrelle draws on, and all that differs from one Dock to another: reading its items
// and frames, knowing its window, telling when it changed, whether reading it needs the user's
// grant and how that grant is asked for, what may be done to its own list of items (its
// arranger), and the colour behind the edit zones. Everything else (gaps, lines, zones, menus,
// the panel) is the same on every Dock. Hosts are made by name through the registry
// (dock_host_registry.h).
class DockHost : public QObject {
  Q_OBJECT
 public:
  // How its window is known among the desktop's: by title, by window class, or both.
  struct Window {
    QByteArray title;
    QByteArray windowClass;
  };

  // The prompt for the grant, where reading the Dock needs one.
  struct AccessPrompt {
    QString title;
    QString text;
    QString informative;
    // The button that opens where the grant is given.
    QString button;
    // The welcome window's step and the panel's note.
    Welcome::AccessTexts welcome;
  };

  using QObject::QObject;

  virtual QString name() const = 0;
  virtual ax::Client& accessibility() = 0;
  // Whether reading the Dock needs the user's grant; without one, access always counts as given.
  virtual bool needsGrant() const = 0;
  virtual bool isTrusted() = 0;
  // How the prompt for the grant reads: the Mac's accessibility grant unless a host says else.
  virtual AccessPrompt accessPrompt() const;
  // What the panel and the welcome window say of this Dock: the Mac's words unless a host says
  // else.
  virtual HostWords words() const { return {}; }
  // Where the host can give access itself at the user's word (a switch of the desktop's, such as
  // GNOME's accessibility setting), it does so and says true; otherwise access is granted in the
  // system's settings, which the shell opens.
  virtual bool turnOnAccess() { return false; }
  // What may be done to the Dock's own list (sorting, spacer tiles); none when it may not be
  // rewritten.
  virtual DockArranger* arranger() { return nullptr; }
  virtual Window window() const = 0;
  // The Dock's window mapped or moved: whatever was read of it may be stale.
  virtual void windowMoved() {}
  // Whether the Dock's icons grow and move apart under the pointer, away from the frames it
  // reports.
  virtual bool zoomsUnderPointer() const { return false; }
  // Whether the Dock tells of every change itself (changed(), its window's events), so that the
  // poll may rest while nothing is under way and stand only as a slow safety net.
  virtual bool announcesChanges() const { return false; }
  // Whether the frames of the items it reads are in the desktop's space already (root
  // coordinates, as an accessibility bus of the desktop reports them) rather than the Dock's own,
  // whose origin is the primary screen's top-left: then they are taken as they are.
  virtual bool readsInDesktopSpace() const { return false; }
  // Whether the Dock's shell takes the pointer over the Dock's area for itself, so that windows
  // placed above the Dock hear no click there (GNOME Shell's stage over its chrome): edit mode
  // then holds Alt's button presses for the edit zones itself.
  virtual bool takesPointerOverDock() const { return false; }
  // Whether its tree may hold one item list per monitor, each a dock of its own with the same
  // lines: every list is then read.
  virtual bool showsDockPerMonitor() const { return false; }
  // The colour behind the edit zones where no compositor blends them onto the Dock: one that
  // suits the Dock's own plate, as 0xAARRGGBB.
  virtual quint32 backdrop() const = 0;
  // Why the Dock cannot be read just now, in the user's words, where something the user may not
  // know of stands in the way (a service of the desktop gone); empty otherwise. The panel shows
  // it; changed() tells when it changes.
  virtual QString unreadableReason() const { return {}; }
  // True for the stand-in that is used while no supported Dock runs: nothing to read, nothing
  // to grant, and the panel and the welcome window say how to start a Dock.
  virtual bool isNone() const { return false; }

 signals:
  // Something the Dock shows may have changed, as the Dock itself told: refresh now.
  void changed();
};

// The simulated Dock: read over its accessibility socket, behind the privacy record's grant; its
// list (com.apple.dock) is sorted and takes spacer tiles.
std::unique_ptr<DockHost> makeSimulatedDockHost();
// Whether the simulated Dock's process runs now.
bool simulatedDockRunning();
// Hears the simulated Dock's process start and end: its pid file's folder (the Dock renames its
// pid file into place and removes it as it quits) and, while one runs, the process itself, which
// may end without removing the file.
std::unique_ptr<QObject> watchSimulatedDock(std::function<void()> maybe);
// The host while no supported Dock runs.
std::unique_ptr<DockHost> makeNoDockHost();

}  // namespace kestrelle
