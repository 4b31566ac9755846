// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/cinnamon/cinnamon_host.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

#include "dock/desktop_id.h"
#include "platform/cinnamon/cinnamon_items.h"

namespace kestrelle::Cinnamon {
namespace {

// One Eval costs the shell about a millisecond: rereads after a change come quickly, until two
// agree, and the first goes at once. The applet rewrites its file before it lays its buttons out
// anew, so the first read after an unpin often finds them where they were; the second, a pause
// later, finds them moved.
// How often a shell that has just taken its name is looked at until it shows its buttons.
constexpr qint64 kStartLookMs = 250;

ReadScheduler::Pacing pacing() {
  ReadScheduler::Pacing pacing;
  pacing.safetyNetMs = 30000;
  pacing.settleMs = 30;
  pacing.minSettleReads = 2;
  pacing.maxSettleReads = 30;
  pacing.firstReadSettles = false;
  return pacing;
}

QString configHome() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

}  // namespace

// The items as the last read left them; asking for them starts a read when one is due, and never
// waits for it.
class Host::Source : public DockSource {
 public:
  explicit Source(Host& host) : host_(host) {}
  std::optional<std::vector<DockItem>> items() override {
    host_.readIfDue();
    return host_.shown_;
  }

 private:
  Host& host_;
};

Host::Host(QDBusConnection session, std::function<std::vector<DashToDock::ScreenScale>()> screens,
           const DesktopWatchMaker& desktopWatch, int startGraceMs)
    : session_(std::move(session)),
      screens_(std::move(screens)),
      source_(std::make_unique<Source>(*this)),
      client_(session_),
      scheduler_(pacing(), [this](int budgetMs) { return startRead(budgetMs); }),
      startGraceMs_(startGraceMs) {
  connect(&settings_, &PanelSettings::changed, this, [this] {
    watchFiles();
    heard("the panel settings");
  });
  // Cinnamon writes a settings file anew (a new file renamed over the old): the folder tells of
  // that, the file of a write in place.
  connect(&files_, &QFileSystemWatcher::fileChanged, this, [this] {
    watchFiles();
    heard("the applet's file");
  });
  connect(&files_, &QFileSystemWatcher::directoryChanged, this, [this] {
    watchFiles();
    heard("the applet's folder");
  });
  if (desktopWatch) desktop_ = desktopWatch([this] { heard("the window system"); });
  // A shell that restarts takes its name again before its panels are there: the reads that
  // follow keep trying until they are.
  auto* shell = new QDBusServiceWatcher(QString::fromLatin1(kService), session_,
                                        QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(shell, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] {
    shellChanged_.start();
    heard("the shell's name");
  });
  shellChanged_.start();
  grace_.setSingleShot(true);
  connect(&grace_, &QTimer::timeout, this, [this] { heard("the shell's start"); });
  retry_.setInterval(int(pacing().safetyNetMs));
  connect(&retry_, &QTimer::timeout, this, [this] { heard("the retry"); });
  watchFiles();
  heard("the start");
}

Host::~Host() = default;

DockSource& Host::source() {
  return *source_;
}

bool Host::present(const QDBusConnection& session) {
  const QDBusConnectionInterface* names = session.interface();
  return session.isConnected() && names &&
         names->isServiceRegistered(QString::fromLatin1(kService)).value();
}

void Host::watchFiles() {
  QStringList wanted = windowListFiles(settings_.enabledApplets(), configHome());
  QStringList paths;
  for (const QString& file : wanted) {
    const QString folder = QFileInfo(file).path();
    if (!paths.contains(folder) && QFileInfo(folder).isDir()) paths << folder;
    if (QFileInfo(file).isFile()) paths << file;
  }
  // A folder not made yet: its parent tells when it is (Cinnamon makes both as the applet first
  // loads).
  if (paths.isEmpty()) {
    const QString spices = configHome() + QStringLiteral("/cinnamon/spices");
    if (QFileInfo(spices).isDir()) paths << spices;
  }
  const QStringList watched = files_.files() + files_.directories();
  QStringList gone;
  for (const QString& path : watched)
    if (!paths.contains(path)) gone << path;
  if (!gone.isEmpty()) files_.removePaths(gone);
  QStringList fresh;
  for (const QString& path : paths)
    if (!watched.contains(path)) fresh << path;
  if (!fresh.isEmpty()) files_.addPaths(fresh);
}

void Host::heard(const char* what) {
  qCDebug(lcCinnamon) << "read after" << what;
  scheduler_.heard();
}

void Host::readIfDue() {
  scheduler_.ask();
}

bool Host::startRead(int budgetMs) {
  if (!session_.isConnected()) return false;
  client_.read(budgetMs, [this](EvalClient::Result result) { finished(std::move(result)); });
  return true;
}

void Host::finished(EvalClient::Result result) {
  using Kind = EvalClient::Result::Kind;
  using Outcome = ReadScheduler::Outcome;
  if (result.kind == Kind::OverBudget) {
    if (logged_ != result.why) qCWarning(lcCinnamon) << "Cinnamon's Eval:" << result.why;
    logged_ = result.why;
    scheduler_.finished(Outcome::OverBudget);
    return;
  }
  std::optional<std::vector<DockItem>> now;
  if (result.kind == Kind::Lists) {
    const QStringList dirs = DesktopId::applicationDirs();
    now = dockItems(
        result.lists, [&dirs](const QString& app) { return DesktopId::resolve(app, dirs); },
        screens_ ? screens_() : std::vector<DashToDock::ScreenScale>());
    logged_.clear();
    if (desktop_) {
      std::vector<QPoint> points;
      for (const WindowList& list : result.lists)
        for (const Button& b : list.buttons)
          if (b.shown) {
            points.push_back(b.box.center().toPoint());
            break;
          }
      desktop_->panelAt(points);
    }
  } else if (logged_ != result.why) {
    // Logged once: the safety net asks again and again while it lasts.
    qCWarning(lcCinnamon) << "no panel read:" << result.why;
    logged_ = result.why;
  }
  const qint64 sinceChange = shellChanged_.elapsed();
  const bool starting = sinceChange < startGraceMs_;
  if (result.kind == Kind::Unsupported && starting) result.kind = Kind::Failed;
  // A shell starting takes a second or two to load its applets, longer than rereads after a
  // change go on, and tells of none of it: until it shows a button it is looked at a few times a
  // second, and once more when its time is up.
  const bool noButtons = std::none_of(result.lists.cbegin(), result.lists.cend(),
                                      [](const WindowList& l) { return !l.buttons.empty(); });
  if (starting && (result.kind == Kind::Failed || noButtons) && !grace_.isActive())
    grace_.start(int(std::min<qint64>(kStartLookMs, startGraceMs_ - sinceChange + 1)));
  const bool wasUnsupported = unsupported_;
  // A shell not there just now (restarting, gone) says nothing of what it will answer.
  if (result.kind != Kind::Failed) setUnsupported(result.kind == Kind::Unsupported);
  const bool differs = now != shown_ || wasUnsupported != unsupported_;
  const Outcome outcome = !now ? Outcome::Failed : differs ? Outcome::Changed : Outcome::Same;
  if (differs) shown_ = std::move(now);
  scheduler_.finished(outcome);
  if (differs) emit changed();
}

void Host::setUnsupported(bool unsupported) {
  unsupported_ = unsupported;
  if (unsupported_ && !retry_.isActive()) retry_.start();
  if (!unsupported_) retry_.stop();
}

QString Host::unsupportedText() {
  return tr(
      "This Cinnamon is not supported: Kestrelle reads the panel\u2019s apps through "
      "Cinnamon\u2019s Eval, which does not answer here as Cinnamon 5.6 does.");
}

QString Host::unreadableReason() const {
  return unsupported_ ? unsupportedText() : QString();
}

DockAccess::Prompt Host::Support::prompt() const {
  Prompt prompt;
  prompt.title = tr("This Cinnamon Is Not Supported");
  prompt.text = unsupportedText();
  prompt.informative =
      tr("System Settings \u2192 System Info shows which Cinnamon runs. Kestrelle draws on "
         "Cinnamon 5.6 and later as long as its Eval answers.");
  prompt.button = tr("Try Again");
  return prompt;
}

bool Host::Support::turnOn() {
  host_.heard("the user's word");
  return true;
}

// Cinnamon draws its panels inside its own stage: there is no window of the panel's own, and a
// window of the dock type of Cinnamon's class is never found, so the watcher finds nothing and
// frames come from Eval alone. The stage takes the pointer over the panel (a window above it
// hears no click there), and the backdrop is the default theme's panel grey.
DockTraits Host::traits() const {
  Welcome::AccessTexts welcome;
  welcome.stepTitle = tr("Read Cinnamon\u2019s Panel");
  // Shown only while this Cinnamon cannot be read.
  welcome.stepDetail = unsupportedText();
  welcome.needed =
      tr("Kestrelle draws on Cinnamon 5.6 and later while its Eval answers: System "
         "Settings \u2192 System Info shows which Cinnamon runs here.");
  return {.window = {.windowClass = "cinnamon"},
          .backdrop = 0xff555555,
          .pointer = DockTraits::Pointer::TakenByShell,
          .pacing = DockTraits::Pacing::Announced,
          .words = ownWords(),
          .welcome = welcome};
}

// Cinnamon's words: Alt over the panel, Kestrelle's item in the panel's tray, a line's menu with
// Alt and a right-click (the panel keeps a plain right-click for its own menu).
HostWords Host::ownWords() {
  HostWords w;
  w.keySymbol.clear();
  w.keyName = tr("Alt");
  w.addLine = tr("Hold Alt and click a dot between two app icons on the panel.");
  w.lookBefore = tr("Click ");
  w.lookAfter =
      tr(" in the panel for colors, thickness and height. Hold Alt and right-click a line on "
         "the panel to style just that one.");
  w.sortTooltip =
      tr("Groups your pinned apps by category and puts a line between groups. Undo is in "
         "Kestrelle's settings.");
  w.hint =
      tr("Hold Alt over the panel's apps to add, move or remove lines. Hold Alt and right-click "
         "a line to change just that one.");
  w.editHint =
      tr("Click Edit Lines\u2026 to add, move or remove lines, and Kestrelle's item when done. "
         "Hold Alt and right-click a line to change just that one.");
  w.openSettings = tr("Try Again");
  w.accessButton = tr("Try Again");
  return w;
}

}  // namespace kestrelle::Cinnamon
