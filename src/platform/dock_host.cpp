// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/dock_host.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>

#include <sys/syscall.h>
#include <unistd.h>

#include "dock/dock_prefs.h"
#include "platform/ax_tree_source.h"
#include "platform/dock_list_arranger.h"
#include "platform/dock_process.h"
#include "platform/socket_ax_client.h"
#include "platform/trust.h"
#include "settings/paths.h"

namespace kestrelle {
namespace {

// The simulated Dock's grant: the privacy record's, asked for in the Mac's words.
class PrivacyRecordAccess : public DockAccess {
 public:
  bool trusted() override { return Trust::isProcessTrusted(); }
};

class SimulatedDockHost : public DockHost {
 public:
  explicit SimulatedDockHost(std::function<QPointF()> primaryOrigin)
      : source_(client_, std::move(primaryOrigin)) {
    DockPrefs::setRestarter([] { DockProcess::restart(); });
  }
  ~SimulatedDockHost() override { DockPrefs::setRestarter({}); }

  QString name() const override { return QStringLiteral("simulated"); }
  DockSource& source() override { return source_; }
  // The Mac's words and the simulated Dock's own plate.
  DockTraits traits() const override {
    return {.window = {.title = "Dock"}, .backdrop = 0xff2c2c30};
  }
  DockAccess* access() override { return &access_; }
  DockArranger* arranger() override { return &arranger_; }

 private:
  SocketAxClient client_;
  AxTreeSource source_;
  PrivacyRecordAccess access_;
  DockListArranger arranger_;
};

// No Dock: nothing shown, and nothing to ask for.
class NoDock : public DockSource {
 public:
  std::optional<std::vector<DockItem>> items() override { return std::nullopt; }
};

class NoDockHost : public DockHost {
 public:
  QString name() const override { return QStringLiteral("none"); }
  DockSource& source() override { return source_; }
  DockTraits traits() const override {
    // A class no window has: the watcher finds nothing (an empty match would take any panel's).
    // Nothing to look at until a Dock comes, which the session's watchers tell.
    return {.window = {.windowClass = "kestrelle-no-dock"},
            .backdrop = 0xff2c2c30,
            .pacing = DockTraits::Pacing::Announced,
            .words = words(),
            .isDock = false};
  }

 private:
  // No Dock runs, so this is a Linux desktop still without one: the words of the Linux docks,
  // not the Mac's.
  static HostWords words() {
    HostWords w;
    w.keySymbol.clear();
    w.keyName = QCoreApplication::translate("NoDock", "Alt");
    w.addLine = QCoreApplication::translate(
        "NoDock", "Hold Alt and click a dot between two icons on the dock.");
    w.lookAfter = QCoreApplication::translate(
        "NoDock",
        " in the tray or the top bar for colors, thickness and height. Right-click a line on "
        "the dock to style just that one.");
    w.sortTooltip = QCoreApplication::translate(
        "NoDock", "Groups your apps by category and puts a line between groups.");
    w.hint = QCoreApplication::translate(
        "NoDock",
        "Hold Alt over the dock to add, move or remove lines. Right-click a line to change just "
        "that one.");
    return w;
  }

  NoDock source_;
};

class SimulatedDockWatch : public QObject {
 public:
  explicit SimulatedDockWatch(std::function<void()> maybe) : maybe_(std::move(maybe)) {
    const QString folder = QFileInfo(Paths::dockPidPath()).absolutePath();
    if (QFileInfo(folder).isDir()) watcher_.addPath(folder);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { look(); });
    look(false);
  }
  ~SimulatedDockWatch() override { dropProcess(); }

 private:
  // Only a change of the Dock's process is told: the folder holds other programs' files too.
  void look(bool tell = true) {
    const std::optional<pid_t> pid = DockProcess::runningPid();
    if (pid == pid_) return;
    dropProcess();
    pid_ = pid;
    if (pid_) {
      // A descriptor of the process that turns readable when it ends (Linux 5.3): no poll.
      const int fd = int(::syscall(SYS_pidfd_open, *pid_, 0));
      if (fd >= 0) {
        pidFd_ = fd;
        ended_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(ended_.get(), &QSocketNotifier::activated, this, [this] {
          // It stays readable: heard once.
          ended_->setEnabled(false);
          look();
        });
      }
    }
    if (tell) maybe_();
  }
  void dropProcess() {
    ended_.reset();
    if (pidFd_ >= 0) ::close(pidFd_);
    pidFd_ = -1;
  }

  std::function<void()> maybe_;
  QFileSystemWatcher watcher_;
  std::optional<pid_t> pid_;
  int pidFd_ = -1;
  std::unique_ptr<QSocketNotifier> ended_;
};

}  // namespace

DockAccess::Prompt DockAccess::prompt() const {
  return {.title = DockHost::tr("Accessibility Access"),
          .text = DockHost::tr("\u201CKestrelle\u201D would like to control this computer using "
                               "accessibility features."),
          .informative = DockHost::tr(
              "Kestrelle reads the positions of the Dock\u2019s icons to draw its lines between "
              "them. Grant access in Privacy & Security, Accessibility, in System Settings."),
          .button = DockHost::tr("Open System Settings")};
}

std::unique_ptr<DockHost> makeSimulatedDockHost(std::function<QPointF()> primaryOrigin) {
  return std::make_unique<SimulatedDockHost>(std::move(primaryOrigin));
}

bool simulatedDockRunning() {
  return DockProcess::runningPid().has_value();
}

std::unique_ptr<QObject> watchSimulatedDock(std::function<void()> maybe) {
  return std::make_unique<SimulatedDockWatch>(std::move(maybe));
}

std::unique_ptr<DockHost> makeNoDockHost() {
  return std::make_unique<NoDockHost>();
}

}  // namespace kestrelle
