// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/plasma/plasma_host.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>

#include "dock/desktop_id.h"
#include "platform/plasma/appletsrc.h"

namespace kestrelle::Plasma {
namespace {

constexpr char kShellService[] = "org.kde.plasmashell";

// Rereads after a change until two agree: Plasma animates a launcher into its place and rewrites
// the appletsrc a moment after it shows the change. The first waits a pause too, so that a burst
// of events (an app starting renames its button several times) costs one read. With nothing
// heard, a read once a minute at most.
ReadScheduler::Pacing pacing() {
  ReadScheduler::Pacing pacing;
  pacing.safetyNetMs = 60000;
  pacing.settleMs = 30;
  pacing.minSettleReads = 1;
  pacing.maxSettleReads = 40;
  pacing.firstReadSettles = true;
  return pacing;
}

// Qt's bridge sends no bounds change: a launcher added or removed shows or hides buttons, and an
// app that starts or ends renames its slot.
const QStringList kEventNames = {QStringLiteral("object:state-changed:showing"),
                                 QStringLiteral("object:property-change:accessible-name"),
                                 QStringLiteral("object:children-changed")};
const QStringList kEventMembers = {QStringLiteral("StateChanged"), QStringLiteral("PropertyChange"),
                                   QStringLiteral("ChildrenChanged")};

QString userAppletsrc() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
         QString::fromLatin1(kAppletsrcName);
}

}  // namespace

Host::Host(QDBusConnection session, Options options)
    : session_(std::move(session)),
      options_(std::move(options)),
      appletsrc_(options_.appletsrc.isEmpty() ? userAppletsrc() : options_.appletsrc),
      scheduler_(pacing(), [this](int budgetMs) { return startRead(budgetMs); }) {
  connect(&files_, &QFileSystemWatcher::fileChanged, this, &Host::appletsrcTouched);
  connect(&files_, &QFileSystemWatcher::directoryChanged, this, &Host::appletsrcTouched);
  // Read at once: which panel window is the one with a task manager is asked as the host is
  // taken, before any read of the bus.
  appletsrcTouched();
  // A plasmashell that restarts takes its name again before its panels are there: the reads that
  // follow keep trying until they show.
  auto* shell = new QDBusServiceWatcher(QString::fromLatin1(kShellService), session_,
                                        QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(shell, &QDBusServiceWatcher::serviceOwnerChanged, this,
          [this](const QString&, const QString&, const QString& owner) {
            shellOnSession_ = !owner.isEmpty();
            heard();
          });
  // Asked once without waiting; the watcher tells of every change after it.
  QDBusMessage has = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
  has.setArguments({QString::fromLatin1(kShellService)});
  auto* asked = new QDBusPendingCallWatcher(session_.asyncCall(has, 5000), this);
  connect(asked, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusMessage reply = w->reply();
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
      shellOnSession_ = reply.arguments().front().toBool();
  });
  connect(&link_, &Atspi::BusLink::connected, this, &Host::busConnected);
  connect(&link_, &Atspi::BusLink::lost, this, &Host::loseBus);
  // A plasmashell started again with the variable (or without it) is read at once.
  connect(&access_, &Access::changed, this, [this] {
    heard();
    emit changed();
  });
  link_.ask();
}

Host::~Host() = default;

bool Host::present(const QDBusConnection& session) {
  const QDBusConnectionInterface* names = session.interface();
  return session.isConnected() && names &&
         names->isServiceRegistered(QString::fromLatin1(kShellService)).value();
}

// Plasma saves the file through a new file renamed into place, which ends a watch on the old
// one: the file is watched again whenever it is back. Its folder, which every program's settings
// share, is watched only while the file is missing.
void Host::watchAppletsrc() {
  const QString folder = QFileInfo(appletsrc_).absolutePath();
  const bool exists = QFileInfo::exists(appletsrc_);
  if (exists && !files_.files().contains(appletsrc_)) files_.addPath(appletsrc_);
  const bool watchingFolder = files_.directories().contains(folder);
  if (!exists && !watchingFolder && QFileInfo(folder).isDir()) files_.addPath(folder);
  if (exists && watchingFolder) files_.removePath(folder);
}

void Host::appletsrcTouched() {
  watchAppletsrc();
  // The folder holds every program's settings: only a change of this file's bytes counts.
  QFile file(appletsrc_);
  QByteArray now;
  if (QFileInfo(appletsrc_).isFile() && file.size() <= kMaxAppletsrcBytes &&
      file.open(QIODevice::ReadOnly))
    now = file.read(kMaxAppletsrcBytes);
  if (appletsrcRead_ && now == appletsrcBytes_) return;
  appletsrcBytes_ = now;
  appletsrcRead_ = true;
  launchers_ =
      resolved(taskManagers(appletsrcBytes_), DesktopId::applicationDirs(), QLocale().name());
  heard();
}

const std::vector<TaskLaunchers>& Host::launchers() {
  if (!appletsrcRead_) appletsrcTouched();
  return launchers_;
}

void Host::busConnected() {
  const QDBusConnection bus = *link_.bus();
  reader_ = std::make_unique<ShellReader>(bus);
  events_ = std::make_unique<Atspi::EventWatch>(bus, kEventNames, kEventMembers);
  connect(reader_.get(), &ShellReader::shellChanged, this, [this](const QString& shell) {
    if (events_) events_->follow(shell);
  });
  connect(events_.get(), &Atspi::EventWatch::event, this, &Host::onEvent);
  // A plasmashell that restarts shows up on the bus before it has its panels.
  connect(events_.get(), &Atspi::EventWatch::applicationsChanged, this, &Host::heard);
  heard();
}

void Host::loseBus() {
  const bool had = reader_ || items_;
  if (reader_) {
    reader_->disconnect(this);
    reader_.release()->deleteLater();
  }
  if (events_) {
    events_->disconnect(this);
    events_.release()->deleteLater();
  }
  scheduler_.reset();
  if (!had) return;
  items_.reset();
  access_.setTreeShown(false);
  setReason(
      tr("The accessibility bus has stopped, so Kestrelle can\u2019t see Plasma\u2019s "
         "panel. The lines come back by themselves when it runs again."));
  emit changed();
}

void Host::onEvent(const QString& member, const QVariantList& arguments) {
  if (member == QLatin1String("StateChanged") &&
      (arguments.isEmpty() || arguments.front().toString() != QLatin1String("showing")))
    return;
  if (member == QLatin1String("PropertyChange") &&
      (arguments.isEmpty() || arguments.front().toString() != QLatin1String("accessible-name")))
    return;
  heard();
}

void Host::heard() {
  scheduler_.heard();
}

void Host::windowMoved() {
  heard();
}

std::optional<std::vector<DockItem>> Host::items() {
  link_.check();
  scheduler_.ask();
  return items_;
}

bool Host::startRead(int budgetMs) {
  link_.check();
  if (!reader_ || !link_.bus()) {
    link_.ask();
    return false;
  }
  readStarted_.start();
  const ShellReader* reader = reader_.get();
  reader_->startRead(budgetMs, [this, reader](ShellReader::Result result) {
    if (reader == reader_.get()) finished(std::move(result));
  });
  return true;
}

void Host::finished(ShellReader::Result result) {
  using Outcome = ReadScheduler::Outcome;
  lastReadMs_ = readStarted_.elapsed();
  if (result.kind == ShellReader::Result::Kind::OverBudget) {
    qCDebug(Atspi::lcAtspi) << "plasmashell did not answer within" << scheduler_.budgetMs() << "ms";
    scheduler_.finished(Outcome::OverBudget);
    return;
  }
  std::optional<std::vector<DockItem>> now;
  QString reason;
  int unsettled = 0;
  const bool shellOnSession = shellOnSession_;
  if (result.kind == ShellReader::Result::Kind::Panels) {
    const std::optional<TaskRead> read = taskSlots(result.panels, launchers());
    if (read) {
      unsettled = read->unsettled;
      if (read->mismatched > 0)
        qCDebug(Atspi::lcAtspi) << "the launchers of" << read->mismatched
                                << "task managers do not match their buttons: matched by name";
      now = dockItems(read->found);
    } else if (result.panels.empty() && shellOnSession) {
      reason =
          tr("Plasma\u2019s panel doesn\u2019t share where its icons are, so Kestrelle "
             "can\u2019t see them. Plasma shares them once plasmashell runs with "
             "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 set: log out and back in after setting "
             "it.");
    } else {
      reason =
          tr("No Plasma panel shows an Icons-only Task Manager, so there are no icons to "
             "draw lines between.");
    }
  } else if (result.kind == ShellReader::Result::Kind::NoShell && shellOnSession) {
    reason =
        tr("Plasma\u2019s panel isn\u2019t on the accessibility bus, so Kestrelle can\u2019t "
           "see its icons. Plasma joins it once plasmashell runs with "
           "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 set: log out and back in after setting it.");
  }
  const bool differs = now != items_;
  // A panel caught mid-change is read again until it settles, even where two reads agree.
  const Outcome outcome = !now                       ? Outcome::Failed
                          : differs || unsettled > 0 ? Outcome::Changed
                                                     : Outcome::Same;
  if (differs) {
    qCDebug(Atspi::lcAtspi) << "plasma read in" << lastReadMs_
                            << "ms:" << (now ? int(now->size()) : -1) << "launchers"
                            << (now && !now->empty() ? now->front().frame : QRectF());
    items_ = now;
  }
  access_.setTreeShown(items_.has_value());
  const bool reasonChanged = reason != reason_;
  reason_ = reason;
  scheduler_.finished(outcome);
  if (differs || reasonChanged) emit changed();
}

void Host::setReason(QString reason) {
  reason_ = std::move(reason);
}

QString Host::unreadableReason() const {
  return reason_;
}

// Every Plasma panel is plasmashell's window of the dock type: the one taken is one on an edge
// where the appletsrc has a task manager, where the window system tells a window's place.
DockTraits Host::traits() const {
  DockWindow window{.title = {}, .windowClass = "plasmashell", .accepts = {}};
  if (options_.windowEdge) {
    window.accepts = [this, edgeOf = options_.windowEdge](quint64 id) {
      const std::vector<TaskLaunchers>& tasks = launchers_;
      const std::optional<Edge> edge = edgeOf(id);
      // Without a word from the appletsrc or the window system, any panel will do.
      if (tasks.empty() || !edge) return true;
      return std::any_of(tasks.begin(), tasks.end(),
                         [&edge](const TaskLaunchers& t) { return t.edge == *edge; });
    };
  }
  return {.window = window,
          // Breeze's panel: its light plate, as the default Breeze theme draws it.
          .backdrop = 0xffeff0f1,
          .pointer = DockTraits::Pointer::ReachesZones,
          .pacing = DockTraits::Pacing::Announced,
          .words = ownWords(),
          .welcome = Access::welcomeTexts()};
}

// Plasma's words: Alt over the panel, Kestrelle's item in the system tray, the panel's own
// settings named as Plasma names them.
HostWords Host::ownWords() {
  HostWords w;
  w.keySymbol.clear();
  w.keyName = tr("Alt");
  w.addLine = tr("Hold Alt and click between two icons of the panel\u2019s task manager.");
  w.lookBefore = tr("Click ");
  w.lookAfter =
      tr(" in the system tray for colors, thickness and height. Hold Alt and right-click a line "
         "on the panel to style just that one.");
  w.sortTooltip =
      tr("Groups your apps by category and puts a line between groups. Undo is in Kestrelle's "
         "panel.");
  w.hint =
      tr("Hold Alt over the panel to add, move or remove lines. Hold Alt and right-click a line "
         "to change just that one.");
  w.editHint =
      tr("Click Edit Lines\u2026 to add, move or remove lines, and Kestrelle's item when done. "
         "Hold Alt and right-click a line to change just that one.");
  w.openSettings = tr("Open System Settings");
  w.accessButton = tr("Open System Settings\u2026");
  return w;
}

}  // namespace kestrelle::Plasma
