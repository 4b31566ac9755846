// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "dock/dock_source.h"
#include "platform/cinnamon/cinnamon_arranger.h"
#include "platform/cinnamon/cinnamon_eval.h"
#include "platform/cinnamon/cinnamon_pinned_store.h"
#include "platform/cinnamon/cinnamon_settings.h"
#include "platform/dashtodock/dash_items.h"
#include "platform/dock_host.h"
#include "platform/read_scheduler.h"

namespace kestrelle::Cinnamon {

// What the window system tells of changes Cinnamon announces nowhere else: a window opened or
// closed (a running app's button comes or goes) and the shell's chrome taking the pointer
// elsewhere (a panel hidden under a fullscreen window, or sliding away). Made with the function to
// call then; destroying it stops it. The host is handed one where a display is.
class DesktopWatch {
 public:
  virtual ~DesktopWatch() = default;
  // Where the panels' buttons stand now, in root pixels, after each read that found them: where
  // the shell's chrome may be looked for.
  virtual void panelAt(const std::vector<QPoint>& points) = 0;
};
using DesktopWatchMaker =
    std::function<std::unique_ptr<DesktopWatch>(std::function<void()> changed)>;

// Cinnamon's panel as the Dock: the buttons of every grouped window list, read with one Eval of a
// fixed script in the background and answered from the last read. Reads follow the applet's
// settings files (a pin, an unpin or a drag rewrites its pinned apps), Cinnamon's panel settings,
// the window system (windows opened and closed, the chrome's input region) and the shell's name on
// the bus, each change read again until two reads agree; otherwise only a slow safety net reads.
// Where this Cinnamon offers no Eval, or answers it in a shape the host does not know, nothing is
// drawn and the welcome window and the panel say that this Cinnamon is not supported.
class Host : public DockHost {
  Q_OBJECT
 public:
  explicit Host(QDBusConnection session,
                std::function<std::vector<DashToDock::ScreenScale>()> screens = {},
                const DesktopWatchMaker& desktopWatch = {}, int startGraceMs = kStartGraceMs);
  // A shell that has just taken its name answers Eval before its object or its applets are
  // there (UnknownMethod, a script that throws): for this long after the name changed hands, or
  // after the host was made, such an answer means "not yet" rather than "not supported".
  static constexpr int kStartGraceMs = 5000;
  ~Host() override;

  QString name() const override { return QStringLiteral("cinnamon"); }
  DockSource& source() override;
  // The panel is drawn by the shell's stage, which takes the pointer over it; Cinnamon's words.
  DockTraits traits() const override;
  // Whether this Cinnamon can be read at all: not a grant, but the welcome window's first step
  // and the panel's note say it where it cannot.
  DockAccess* access() override { return &support_; }
  // Sorting rewrites the pinned apps of the first grouped window list with one Eval; no spacer
  // tiles.
  DockArranger* arranger() override { return &arranger_; }
  static HostWords ownWords();
  QString unreadableReason() const override;

  // Whether Cinnamon runs on this session bus. Asks nothing that would start it.
  static bool present(const QDBusConnection& session);

 private:
  class Source;
  // "Access" on Cinnamon is its Eval answering as this host reads it; the button reads again.
  class Support : public DockAccess {
   public:
    explicit Support(Host& host) : host_(host) {}
    bool trusted() override { return !host_.unsupported_; }
    Prompt prompt() const override;
    bool turnOn() override;

   private:
    Host& host_;
  };

  // A change told by `what` (for the log): read until two reads agree.
  void heard(const char* what);
  void readIfDue();
  bool startRead(int budgetMs);
  void finished(EvalClient::Result result);
  void setUnsupported(bool unsupported);
  static QString unsupportedText();
  // The applet's settings files and their folder, as the panel settings name them now.
  void watchFiles();

  QDBusConnection session_;
  std::function<std::vector<DashToDock::ScreenScale>()> screens_;
  std::unique_ptr<Source> source_;
  Support support_{*this};
  EvalClient client_;
  PinnedStore pinned_{session_};
  Arranger arranger_{pinned_};
  PanelSettings settings_;
  QFileSystemWatcher files_;
  std::unique_ptr<DesktopWatch> desktop_;
  ReadScheduler scheduler_;
  // While this Cinnamon cannot be read the controller asks nothing: the host looks again itself,
  // as slowly as the safety net.
  QTimer retry_;
  // Since the shell's name last changed hands (or the host was made), and the read due when that
  // is long enough ago.
  int startGraceMs_;
  QElapsedTimer shellChanged_;
  QTimer grace_;
  std::optional<std::vector<DockItem>> shown_;
  bool unsupported_ = false;
  // The last fault logged: each is logged once, until a read succeeds again.
  QString logged_;
};

}  // namespace kestrelle::Cinnamon
