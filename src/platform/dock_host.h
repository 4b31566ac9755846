// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

#include "dock/dock_source.h"
#include "panel/host_words.h"
#include "panel/welcome_rules.h"

namespace kestrelle {

class DockArranger;

// How a Dock's window is known among the desktop's: a top-level window of the dock type, not
// ours, with this title or of this window class (an empty field is not checked), and which
// `accepts` takes where it is set. The last is for docks whose windows share their names (every
// Plasma panel is plasmashell's): given the window's id, it may read more of it, such as a
// property of its own or the edge it stands on.
struct DockWindow {
  QByteArray title;
  QByteArray windowClass;
  std::function<bool(quint64 window)> accepts;
};

// What a Dock is, as opposed to what it shows: all the controller needs to know of a host, asked
// once when it takes the host.
struct DockTraits {
  // How the pointer reaches the edit zones drawn over the Dock.
  enum class Pointer {
    // Windows placed above the Dock hear its clicks.
    ReachesZones,
    // The Dock's shell takes the pointer over the Dock's area for itself (GNOME Shell's stage
    // over its chrome), so that windows above it hear no click there: edit mode holds Alt's
    // button presses for the zones itself.
    TakenByShell,
  };
  // How changes become known.
  enum class Pacing {
    // Only by looking: the poll runs at its quick pace.
    Polled,
    // The Dock tells of every change itself (changed(), its window's events): the poll rests
    // while nothing is under way and stands only as a slow safety net.
    Announced,
  };

  DockWindow window;
  // The colour behind the edit zones where no compositor blends them onto the Dock: one that
  // suits the Dock's own plate, as 0xAARRGGBB.
  quint32 backdrop = 0xff2c2c30;
  Pointer pointer = Pointer::ReachesZones;
  Pacing pacing = Pacing::Polled;
  // Whether the Dock's icons grow and move apart under the pointer just now, away from the frames
  // it reports (a setting the user may change while it runs); unset where they never do.
  std::function<bool()> zooms;
  // What the panel and the welcome window say of this Dock: the Mac's words unless a host says
  // else.
  HostWords words;
  // The welcome window's first step and the panel's note on access: the Mac's grant unless a
  // host says else.
  Welcome::AccessTexts welcome;
  // False only for the stand-in used while no supported Dock runs: nothing to read, nothing to
  // grant, and the panel and the welcome window say how to start a Dock.
  bool isDock = true;
};

// The user's grant that reading a Dock needs, where it needs one: whether it is given, how the
// prompt for it reads, and giving it at the user's word where the host can.
class DockAccess {
 public:
  // The prompt for the grant.
  struct Prompt {
    QString title;
    QString text;
    QString informative;
    // The button that opens where the grant is given.
    QString button;
  };

  virtual ~DockAccess() = default;
  virtual bool trusted() = 0;
  // Whether trusted() has its answer yet. A host that learns it from the desktop without waiting
  // says false until the first answer, and tells of it with its changed(): the greeting at launch
  // waits for it rather than taking "not yet known" for "not given".
  virtual bool known() { return true; }
  // The Mac's accessibility grant unless a host says else.
  virtual Prompt prompt() const;
  // Where the host can give access itself at the user's word (a switch of the desktop's, such as
  // GNOME's accessibility setting), it does so and says true; otherwise access is granted in the
  // system's settings, which the shell opens.
  virtual bool turnOn() { return false; }
};

// The Dock Kestrelle draws on, and all that differs from one Dock to another: what it shows (its
// source, in the desktop's space), what it is (its traits), the grant reading it needs if any, and
// what may be done to its own list of items (its arranger). Everything else (gaps, lines, zones,
// menus, the panel) is the same on every Dock. Hosts are made by name through the registry
// (dock_host_registry.h).
class DockHost : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  virtual QString name() const = 0;
  virtual DockSource& source() = 0;
  virtual DockTraits traits() const = 0;
  // The grant reading the Dock needs; none where nothing is asked, and access counts as given.
  virtual DockAccess* access() { return nullptr; }
  // What may be done to the Dock's own list (sorting, spacer tiles); none when it may not be
  // rewritten.
  virtual DockArranger* arranger() { return nullptr; }
  // The Dock's window mapped or moved: whatever was read of it may be stale.
  virtual void windowMoved() {}
  // Why the Dock cannot be read just now, in the user's words, where something the user may not
  // know of stands in the way (a service of the desktop gone); empty otherwise. The panel shows
  // it; changed() tells when it changes.
  virtual QString unreadableReason() const { return {}; }

 signals:
  // Something the Dock shows may have changed, as the Dock itself told: refresh now.
  void changed();
};

// The simulated Dock: read over its accessibility socket, behind the privacy record's grant; its
// list (com.apple.dock) is sorted and takes spacer tiles. It speaks the Mac's space, whose origin
// `primaryOrigin` tells: the primary screen's top-left in the desktop's.
std::unique_ptr<DockHost> makeSimulatedDockHost(std::function<QPointF()> primaryOrigin);
// Whether the simulated Dock's process runs now.
bool simulatedDockRunning();
// Hears the simulated Dock's process start and end: its pid file's folder (the Dock renames its
// pid file into place and removes it as it quits) and, while one runs, the process itself, which
// may end without removing the file.
std::unique_ptr<QObject> watchSimulatedDock(std::function<void()> maybe);
// The host while no supported Dock runs.
std::unique_ptr<DockHost> makeNoDockHost();

}  // namespace kestrelle
