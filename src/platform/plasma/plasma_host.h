// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "dock/dock_source.h"
#include "platform/atspi/atspi_bus.h"
#include "platform/dock_host.h"
#include "platform/plasma/plasma_access.h"
#include "platform/plasma/plasma_arranger.h"
#include "platform/plasma/plasma_script.h"
#include "platform/plasma/shell_reader.h"
#include "platform/plasma/task_buttons.h"
#include "platform/read_scheduler.h"

namespace kestrelle::Plasma {

// KDE Plasma's panels as the Dock: the Icons-only Task Manager's launchers on every panel that
// holds one, read over the accessibility bus in the background and matched by slot with the
// applet's launchers in plasmashell's appletsrc. Plasma announces little: no accessibility event
// comes when a launcher is dragged or the panel resized. So a read follows a rewrite of the
// appletsrc (Plasma saves it within milliseconds of a drag), the panel window's move or resize,
// plasmashell's showing and name events (a launcher added or removed, an app started), and
// otherwise only a slow safety net. Frames are the bus's extents in the desktop's space.
class Host : public DockHost, public DockSource {
  Q_OBJECT
 public:
  struct Options {
    // The appletsrc; empty: the user's, below the configuration folder.
    QString appletsrc;
    // The screen edge a window stands on, where the window system can tell: which of
    // plasmashell's panels is one with a task manager, as the appletsrc places them.
    std::function<std::optional<Edge>(quint64 window)> windowEdge;
  };
  explicit Host(QDBusConnection session, Options options = {});
  ~Host() override;

  QString name() const override { return QStringLiteral("plasma"); }
  DockSource& source() override { return *this; }
  DockTraits traits() const override;
  static HostWords ownWords();
  void windowMoved() override;
  QString unreadableReason() const override;
  // plasmashell's tree on the accessibility bus, which the host sets up at the user's press.
  DockAccess* access() override { return &access_; }
  // Sorting rewrites every task manager's launchers through plasmashell; no spacer tiles.
  DockArranger* arranger() override { return &arranger_; }

  // The last read's items, a read started when one is due; never waits.
  std::optional<std::vector<DockItem>> items() override;

  // Whether Plasma may be the Dock: plasmashell on the session bus. Asks nothing that would
  // start a service.
  static bool present(const QDBusConnection& session);

  // For the benchmarks and the tests: calls of the reads so far, and the last read's length.
  quint64 callCount() const { return reader_ ? reader_->callCount() : 0; }
  qint64 lastReadMs() const { return lastReadMs_; }

 private slots:
  void onEvent(const QString& member, const QVariantList& arguments);

 private:
  void busConnected();
  void loseBus();
  void heard();
  void watchAppletsrc();
  void appletsrcTouched();
  bool startRead(int budgetMs);
  void finished(ShellReader::Result result);
  const std::vector<TaskLaunchers>& launchers();
  void setReason(QString reason);

  QDBusConnection session_;
  Options options_;
  QString appletsrc_;
  Script::Client script_{session_};
  Arranger arranger_{Arranger::through(script_), appletsrc_};
  Access access_{session_};
  Atspi::BusLink link_{session_};
  std::unique_ptr<ShellReader> reader_;
  std::unique_ptr<Atspi::EventWatch> events_;
  QFileSystemWatcher files_;
  QByteArray appletsrcBytes_;
  bool appletsrcRead_ = false;
  std::vector<TaskLaunchers> launchers_;
  std::optional<std::vector<DockItem>> items_;
  ReadScheduler scheduler_;
  QElapsedTimer readStarted_;
  qint64 lastReadMs_ = 0;
  QString reason_;
  bool shellOnSession_ = false;
};

}  // namespace kestrelle::Plasma
