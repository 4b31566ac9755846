// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "dock/desktop_app_keys.h"
#include "platform/atspi/atspi_bus.h"
#include "platform/dashtodock/atspi_dock_client.h"
#include "platform/dashtodock/dash_items.h"
#include "platform/dashtodock/favorites_store.h"
#include "platform/dashtodock/gnome_access.h"
#include "platform/dashtodock/gnome_settings.h"
#include "platform/dock_host.h"
#include "platform/favorites_arranger.h"
#include "platform/read_scheduler.h"

class QDBusMessage;

namespace kestrelle::DashToDock {

// Where the window system tells when the dock may have slid in or out (on GNOME's X11 session the
// shell's input region changes with it), the host looks at the dock then rather than every half
// second. Made with the function to call at each such sign; the host makes it only where a
// display is.
class SlideSignal {
 public:
  virtual ~SlideSignal() = default;
  // Starts telling unless it does already; true while it does. Asked after every whole read of a
  // dock that may hide, so that a signal lost (the shell restarted) is looked for again there.
  // `onDock`: a point on the dock's first button as last read, where it may help to find it.
  virtual bool watch(std::optional<QPoint> onDock) = 0;
  virtual bool watching() const = 0;
};
using SlideSignalMaker = std::function<std::unique_ptr<SlideSignal>(std::function<void()> slid)>;

// GNOME Shell's Dash-to-Dock as the Dock, read over the accessibility bus. Reads run in the
// background and its source answers from the last complete one. The shell's events (children
// changed, showing changed) and the settings' change signals start reads that repeat until two
// in a row agree, since the dock animates and a rewrite of the favourites shows old and new
// buttons side by side for a moment; otherwise only a slow safety net reads. Frames are the
// shell's screen extents in the desktop's space: the screen's pixels in points, with the
// screens as they are at each read (GNOME's scaling-factor 2 on X11 halves them). Reading needs the
// desktop's accessibility switch on, which the host turns on at the user's word; its arranger sorts
// the favourites.
class Host : public DockHost {
  Q_OBJECT
 public:
  explicit Host(QDBusConnection session, std::function<std::vector<ScreenScale>()> screens = {},
                const SlideSignalMaker& slideSignal = {});
  ~Host() override;

  QString name() const override { return QStringLiteral("dash-to-dock"); }
  DockSource& source() override;
  // Announcing its changes, the shell's stage over its chrome taking the pointer; GNOME's words.
  DockTraits traits() const override;
  // The desktop's accessibility switch, which the host turns on at the user's word.
  DockAccess* access() override { return &grant_; }
  // Its words, without a Dock to ask: for the help and for tests of how the words fit.
  static HostWords ownWords();
  // Sorting rewrites the favourites, which the dock follows live; no spacer tiles.
  DockArranger* arranger() override { return &arranger_; }

  // While the accessibility bus is gone (or back without the shell on it yet): why the dock
  // cannot be read.
  QString unreadableReason() const override;

  // Whether the dock can be there: a session bus, the shell on it running Dash-to-Dock or Ubuntu's
  // dock (as the shell tells, else as its settings say) and the accessibility bus's launcher
  // running. Asks nothing that would start a service.
  static bool present(const QDBusConnection& session);

 private slots:
  void onEvent(const QString& member, const QVariantList& arguments);

 private:
  class Source;
  // The switch, or a dock read all the same (a screen reader turns the bus on by other means).
  class Grant : public DockAccess {
   public:
    explicit Grant(Host& host) : host_(host) {}
    bool trusted() override;
    Prompt prompt() const override;
    bool turnOn() override;

   private:
    Host& host_;
  };
  void busConnected();
  // The bus went away (its launcher left the session bus, or our connection to it broke): the
  // dock counts as unreadable, its lines leave, and the bus is waited for without asking again
  // until its name changes owner.
  void loseBus();
  // A whole read when one is due, the safety net's one-call look when that is.
  void readIfDue();
  bool startRead(int budgetMs);
  void finished(Atspi::DockClient::ReadResult result);
  std::vector<DockItem> itemsOf(const std::vector<Atspi::DockClient::Button>& buttons);
  void heard();
  // A sign that the dock may have slid: its first button looked at now and once more soon.
  void slid();
  void lookForSlide();
  // The half-second probe, where the dock may hide and no signal tells when it slides.
  void followSlides();
  void follow(const QString& shell);

  QDBusConnection session_;
  std::function<std::vector<ScreenScale>()> screens_;
  GnomeSettings settings_;
  GnomeAccess access_;
  Grant grant_{*this};
  FavoritesStore favorites_;
  FavoritesArranger arranger_{favorites_};
  Atspi::BusLink link_{session_};
  std::unique_ptr<Atspi::DockClient> client_;
  std::unique_ptr<Atspi::EventWatch> events_;
  std::unique_ptr<Source> source_;
  // What the last complete read found; absent: no dock.
  std::optional<std::vector<DockItem>> shown_;
  // The bus was lost, and no read has found the dock on the one after it yet.
  bool busLost_ = false;
  QElapsedTimer checkedAt_;  // the last whole read or look at the first button
  ReadScheduler scheduler_;
  // While the dock may slide away: its first button's extents, asked often.
  QTimer slide_;
  std::optional<QRect> firstButton_;
  std::unique_ptr<SlideSignal> slideSignal_;
  QTimer slideLook_;
  int slideLooks_ = 0;  // left to take after the last sign
  std::vector<DesktopAppKeys::Entry> entries_;
  QStringList unmapped_;  // names the last scan of desktop entries did not find
};

}  // namespace kestrelle::DashToDock
