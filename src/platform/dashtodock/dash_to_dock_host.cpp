// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/dashtodock/dash_to_dock_host.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <algorithm>

#include "panel/panel_texts.h"
#include "platform/dashtodock/dash_items.h"
#include "platform/dashtodock/desktop_entries.h"
#include "platform/dashtodock/shell_extensions.h"

namespace kestrelle::DashToDock {
namespace {

using Atspi::DockClient;

// With nothing heard from the shell, it is looked at again no more often than this, in case a
// change went unannounced (the controller's resting poll, slower than this, sets the pace): one
// call that asks where the first button stands, which any move or resize of the dock shifts
// (buttons come and go with an event); a whole read only when it moved, or once a minute.
constexpr qint64 kSafetyNetMs = 3000;
// Rereads after a change, until two agree; failing reads (a shell starting, a dock not yet
// built) keep trying that long too, then the safety net takes over. The first waits a pause as
// well: a burst of events (a pin sends over a hundred) costs one read.
ReadScheduler::Pacing pacing() {
  ReadScheduler::Pacing pacing;
  pacing.safetyNetMs = 60000;
  pacing.settleMs = 120;
  pacing.minSettleReads = 0;
  pacing.maxSettleReads = 40;
  pacing.firstReadSettles = true;
  return pacing;
}
// A dock that may slide away is asked where its first button is this often: the shell sends no
// event when it slides, and a line must not stay behind. One call each time, and only while
// auto-hide or intellihide is on, and where no signal tells when it slides.
constexpr int kSlideProbeMs = 500;
// After a sign of a slide, the first button is looked at at once and again this much later: the
// input region and the buttons' extents change within milliseconds of each other, and the order
// is the shell's to choose.
constexpr int kSlideLookAgainMs = 150;
constexpr int kSlideLooks = 2;

constexpr char kShellService[] = "org.gnome.Shell";
// The shell sends no bounds-changed: a button added or removed, and a dock shown or hidden, are
// what move the others.
const QStringList kEventNames = {QStringLiteral("object:children-changed"),
                                 QStringLiteral("object:state-changed:showing")};
const QStringList kEventMembers = {QStringLiteral("ChildrenChanged"),
                                   QStringLiteral("StateChanged")};

}  // namespace

// The accessibility tree as the last complete read left it; asking for it starts a read when one
// is due, and never waits for it.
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

Host::Host(QDBusConnection session, std::function<std::vector<ScreenScale>()> screens,
           const SlideSignalMaker& slideSignal)
    : session_(std::move(session)),
      screens_(std::move(screens)),
      source_(std::make_unique<Source>(*this)),
      scheduler_(pacing(), [this](int budgetMs) { return startRead(budgetMs); }) {
  connect(&settings_, &GnomeSettings::changed, this, &Host::heard);
  slide_.setInterval(kSlideProbeMs);
  connect(&slide_, &QTimer::timeout, this, [this] {
    if (!client_) return;
    client_->probe(kSlideProbeMs, [this](std::optional<QRect> first) {
      if (first != firstButton_) heard();
    });
  });
  slideLook_.setSingleShot(true);
  connect(&slideLook_, &QTimer::timeout, this, &Host::lookForSlide);
  if (slideSignal) slideSignal_ = slideSignal([this] { slid(); });
  // A shell that restarts takes its name on the session bus again before its tree is there:
  // the reads that follow keep trying until the dock shows.
  auto* shellWatcher = new QDBusServiceWatcher(QString::fromLatin1(kShellService), session_,
                                               QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(shellWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &Host::heard);
  connect(&link_, &Atspi::BusLink::connected, this, &Host::busConnected);
  connect(&link_, &Atspi::BusLink::lost, this, &Host::loseBus);
  link_.ask();
}

Host::~Host() = default;

DockSource& Host::source() {
  return *source_;
}

bool Host::Grant::trusted() {
  return host_.settings_.accessibilityOn() || host_.shown_.has_value();
}

bool Host::Grant::turnOn() {
  return host_.access_.turnOn();
}

DockAccess::Prompt Host::Grant::prompt() const {
  Prompt prompt;
  prompt.title = tr("Accessibility Is Off");
  prompt.text =
      tr("Kestrelle reads where Dash-to-Dock\u2019s icons are through GNOME\u2019s accessibility "
         "bus, which is turned off.");
  prompt.informative =
      tr("Turn it on to let Kestrelle draw its lines: Kestrelle can switch on GNOME\u2019s "
         "accessibility setting (toolkit-accessibility) for you. Log out and back in if the dock "
         "still cannot be read.");
  prompt.button = tr("Turn On Accessibility");
  return prompt;
}

// The shell draws the dock inside its own stage: there is no window of the dock's own. The
// shell's class, asked of a window of the dock type, matches none, so that the watcher finds
// nothing (an empty match would take any panel's window) and frames come from the bus alone. The
// backdrop is Dash-to-Dock's default plate: dark grey at 80 % over the desktop.
DockTraits Host::traits() const {
  Welcome::AccessTexts welcome;
  welcome.stepTitle = tr("Turn On Accessibility");
  welcome.stepDetail =
      tr("GNOME\u2019s accessibility bus is off. Kestrelle turns it on to see where your dock "
         "icons are.");
  welcome.needed =
      tr("Kestrelle needs GNOME\u2019s accessibility bus to see where your dock icons are.");
  return {.window = {.windowClass = "gnome-shell"},
          .backdrop = 0xff2e2e2e,
          .pointer = DockTraits::Pointer::TakenByShell,
          .pacing = DockTraits::Pacing::Announced,
          .words = ownWords(),
          .welcome = welcome};
}

// GNOME's words: Alt over the dock, Kestrelle's item in the top bar, access as the switch of
// GNOME's own that Kestrelle turns on, and a line's menu with Alt and a right-click (the shell
// keeps a plain click over its dock).
HostWords Host::ownWords() {
  HostWords w;
  w.keySymbol.clear();
  w.keyName = tr("Alt");
  w.addLine = tr("Hold Alt and click a dot between two icons on the dock.");
  w.lookBefore = tr("Click ");
  w.lookAfter =
      tr(" in the top bar for colors, thickness and height. Hold Alt and right-click a "
         "line on the dock to style just that one.");
  w.sortTooltip =
      tr("Groups your apps by category and puts a line between groups. Undo is in "
         "Kestrelle's panel.");
  w.hint =
      tr("Hold Alt over the dock to add, move or remove lines. Hold Alt and right-click a "
         "line to change just that one.");
  w.editHint =
      tr("Click Edit Lines\u2026 to add, move or remove lines, and Kestrelle's item "
         "when done. Hold Alt and right-click a line to change just that one.");
  w.openSettings = tr("Turn On Accessibility");
  w.accessButton = tr("Turn On Accessibility");
  return w;
}

bool Host::present(const QDBusConnection& session) {
  const QDBusConnectionInterface* names = session.interface();
  if (!session.isConnected() || !names) return false;
  if (!names->isServiceRegistered(QString::fromLatin1(kShellService)).value() ||
      !names->isServiceRegistered(QStringLiteral("org.a11y.Bus")).value())
    return false;
  // The shell knows what runs, whichever mode enabled it; its settings stand in where it does not
  // answer.
  return dockExtensionRuns(session).value_or(GnomeSettings().dashToDockEnabled());
}

void Host::busConnected() {
  const QDBusConnection bus = *link_.bus();
  client_ = std::make_unique<DockClient>(bus);
  connect(client_.get(), &DockClient::shellChanged, this, &Host::follow);
  events_ = std::make_unique<Atspi::EventWatch>(bus, kEventNames, kEventMembers);
  connect(events_.get(), &Atspi::EventWatch::event, this, &Host::onEvent);
  // A shell that restarts shows up on the bus before it has a dock.
  connect(events_.get(), &Atspi::EventWatch::applicationsChanged, this, &Host::heard);
  heard();
}

void Host::loseBus() {
  const bool had = client_ || shown_.has_value();
  // From the event loop: this may run inside one of the client's own answers.
  if (client_) {
    client_->disconnect(this);
    client_.release()->deleteLater();
  }
  if (events_) {
    events_->disconnect(this);
    events_.release()->deleteLater();
  }
  scheduler_.reset();
  slide_.stop();
  slideLook_.stop();
  firstButton_.reset();
  if (!had) return;
  qCWarning(Atspi::lcAtspi) << "the accessibility bus is gone: waiting for it";
  busLost_ = true;
  // The lines leave as they leave a hidden dock; the panel says why.
  shown_.reset();
  emit changed();
}

QString Host::unreadableReason() const {
  return busLost_ ? PanelTexts::text(PanelTexts::accessibilityBusLost) : QString();
}

void Host::follow(const QString& shell) {
  if (!events_ || shell == events_->followed()) return;
  events_->follow(shell);
  heard();
}

void Host::onEvent(const QString& member, const QVariantList& arguments) {
  if (member == QLatin1String("StateChanged") &&
      (arguments.isEmpty() || arguments.front().toString() != QLatin1String("showing")))
    return;
  heard();
}

void Host::heard() {
  scheduler_.heard();
}

void Host::slid() {
  // The signal lost (the shell's overlay went with the shell): the probe until it is found again.
  if (slideSignal_ && !slideSignal_->watching()) followSlides();
  slideLooks_ = kSlideLooks;
  // A change of the input region comes as a burst of events: one look for it.
  if (!slideLook_.isActive()) slideLook_.start(0);
}

void Host::lookForSlide() {
  if (!client_ || slideLooks_ <= 0) return;
  if (--slideLooks_ > 0) slideLook_.start(kSlideLookAgainMs);
  client_->probe(kSlideProbeMs, [this](std::optional<QRect> first) {
    if (first != firstButton_) heard();
  });
}

void Host::followSlides() {
  const bool mayHide = firstButton_ && settings_.dockMayHide();
  const bool signalled = mayHide && slideSignal_ && slideSignal_->watch(firstButton_->center());
  const bool probe = mayHide && !signalled;
  if (probe == slide_.isActive()) return;
  probe ? slide_.start() : slide_.stop();
  qCDebug(Atspi::lcAtspi) << (probe ? "the dock's slides probed" : "the dock's slides not probed")
                          << (signalled ? "(the window system tells them)" : "");
}

void Host::readIfDue() {
  link_.check();
  if (!firstButton_) scheduler_.invalidate();
  if (scheduler_.due()) {
    scheduler_.readNow();
    return;
  }
  if (checkedAt_.elapsed() < kSafetyNetMs || !client_ || slide_.isActive()) return;
  checkedAt_.start();
  client_->probe(kSlideProbeMs, [this](std::optional<QRect> first) {
    if (first != firstButton_) heard();
  });
}

bool Host::startRead(int budgetMs) {
  link_.check();
  if (!client_ || !link_.bus()) {
    link_.ask();
    return false;
  }
  checkedAt_.start();
  // A client dropped with the bus may still answer once: that answer is of no dock.
  const DockClient* client = client_.get();
  client_->startRead(budgetMs, [this, client](DockClient::ReadResult result) {
    if (client == client_.get()) finished(std::move(result));
  });
  return true;
}

void Host::finished(DockClient::ReadResult result) {
  using Outcome = ReadScheduler::Outcome;
  if (result.kind == DockClient::ReadResult::Kind::OverBudget) {
    scheduler_.finished(Outcome::OverBudget);
    return;
  }
  std::optional<std::vector<DockItem>> now;
  if (result.kind == DockClient::ReadResult::Kind::Buttons) now = itemsOf(result.buttons);
  bool differs = now != shown_;
  const Outcome outcome = !now ? Outcome::Failed : differs ? Outcome::Changed : Outcome::Same;
  // The dock read on the new bus: the panel has nothing more to say about it.
  if (busLost_ && now) {
    busLost_ = false;
    differs = true;
  }
  if (differs) shown_ = std::move(now);
  std::vector<std::optional<QRect>> firsts;
  for (std::size_t i = 0; i < result.buttons.size(); ++i)
    if (i == 0 || result.buttons[i].dock != result.buttons[i - 1].dock)
      firsts.emplace_back(result.buttons[i].extents);
  firstButton_ = Atspi::unitedFirstButtons(firsts);
  followSlides();
  scheduler_.finished(outcome);
  if (differs) emit changed();
}

std::vector<DockItem> Host::itemsOf(const std::vector<DockClient::Button>& buttons) {
  QStringList names;
  for (const DockClient::Button& button : buttons) names << button.name;
  const QStringList favorites = settings_.favoriteApps();
  const auto titled = [](const QStringList& keys) {
    QStringList out;
    for (const QString& key : keys)
      if (key.startsWith(QLatin1String("title:"))) out << key;
    return out;
  };
  QStringList keys = DesktopAppKeys::keysFor(names, favorites, entries_);
  // A name not seen before that maps to no entry: an app installed since the last scan, maybe.
  // Names that never map ("Show Applications", "Trash", apps without an entry) cost one scan.
  const QStringList unmapped = titled(keys);
  if (std::any_of(unmapped.cbegin(), unmapped.cend(),
                  [this](const QString& key) { return !unmapped_.contains(key); })) {
    entries_ = desktopEntries();
    keys = DesktopAppKeys::keysFor(names, favorites, entries_);
  }
  unmapped_ = titled(keys);

  return dockItems(buttons, keys, screens_ ? screens_() : std::vector<ScreenScale>(),
                   settings_.dockIconSize());
}

}  // namespace kestrelle::DashToDock
