// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The Dock the controller draws on: what follows its host, and another host taking its place.
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include "app/app_controller.h"
#include "overlay/ui/zone_panel.h"
#include "platform/dock_host.h"
#include "platform/windowing/dock_watcher.h"
#include "platform/windowing/zone_button_grab.h"
#include "settings/prefs_store.h"

namespace kestrelle {

void AppController::followHost() {
  zoneHover_.stop();
  zoneButtons_.reset();
  if (traits_.pointer == DockTraits::Pointer::TakenByShell) {
    windowing::ZoneButtonGrab::Handlers zoneButtons;
    // The grabber kept the press from the zones it was last shown; what it starts is decided
    // again from the zones shown now.
    zoneButtons.pressed = [this](int button, QPointF pos) {
      presenter_.buttonPressedAt(button, pos);
    };
    zoneButtons.moved = [this](QPointF pos) { edit_.drag(pos); };
    zoneButtons.released = [this](int, QPointF pos) { edit_.release(pos); };
    zoneButtons_ = std::make_unique<windowing::ZoneButtonGrab>(std::move(zoneButtons));
  }
  dockWatcher_ = std::make_unique<windowing::DockWatcher>(
      windowing::DockWindowMatch{traits_.window.title, traits_.window.windowClass,
                                 traits_.window.accepts},
      [this](bool moved) { dockChanged(moved); });
  dockWatcher_->setOnStateChanged([this] {
    followCover();
    refresh();
  });
  dockWatcher_->setOnRestacked(
      [this](quint64 window, quint64 sibling) { presenter_.followRestack(window, sibling); });

  if (traits_.pacing == DockTraits::Pacing::Announced && !prefsWatcher_) {
    // The poll rests, so another process's write to the settings is heard from the file system:
    // the folder sees the file replaced (every atomic write), the file a write in place. A file
    // replaced is watched again. The folder is made first: only what is there can be watched.
    const QString file = Preferences::standard().path();
    const QString folder = QFileInfo(file).absolutePath();
    QDir().mkpath(folder);
    prefsWatcher_ = new QFileSystemWatcher({folder}, this);
    auto heard = [this, file] {
      if (!prefsWatcher_->files().contains(file) && QFileInfo::exists(file))
        prefsWatcher_->addPath(file);
      refresh();
    };
    connect(prefsWatcher_, &QFileSystemWatcher::directoryChanged, this, heard);
    connect(prefsWatcher_, &QFileSystemWatcher::fileChanged, this, heard);
    if (QFileInfo::exists(file)) prefsWatcher_->addPath(file);
  }
}

void AppController::setHost(DockHost& host) {
  if (&host == host_) return;
  // Nothing of the old Dock's is used from here on: a gesture on it ends, edit mode goes off and
  // what was read of it is dropped.
  edit_.cancel();
  applyEditing(Qt::NoModifier, false);
  disconnect(host_, nullptr, this, nullptr);
  host_ = &host;
  traits_ = host.traits();
  access_ = host.access();
  connect(host_, &DockHost::changed, this, &AppController::refresh);
  shell_.setHost(host);
  presenter_.setBackdrop(traits_.backdrop);
  model_.setDock(traits_.isDock, traits_.welcome, traits_.words);
  dockSettle_.stop();
  dockFollowReads_ = 0;
  dock_.items.clear();
  dock_.gaps.clear();
  syncedSpacers_.reset();
  if (launched_) {
    followHost();
    // The status button came back from under a window that covered the old Dock.
    followCover();
    if (traits_.isDock) timer_.start();
  }
  presenter_.forgetLastRender();
  refresh();
  if (greetWhenDockComes_ && traits_.isDock) {
    greetWhenDockComes_ = false;
    if (!model_.trusted()) showWelcome();
  }
}

}  // namespace kestrelle
