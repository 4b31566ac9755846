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
constexpr int kAddressTimeoutMs = 500;
// A dock that may slide away is asked where its first button is this often: the shell sends no
// event when it slides, and a line must not stay behind. One call each time, and only while
// auto-hide or intellihide is on, and where no signal tells when it slides.
constexpr int kSlideProbeMs = 500;
// After a sign of a slide, the first button is looked at at once and again this much later: the
// input region and the buttons' extents change within milliseconds of each other, and the order
// is the shell's to choose.
constexpr int kSlideLookAgainMs = 150;
constexpr int kSlideLooks = 2;

constexpr char kA11yService[] = "org.a11y.Bus";
constexpr char kShellService[] = "org.gnome.Shell";
constexpr char kEvents[] = "org.a11y.atspi.Event.Object";
// The shell sends no bounds-changed: a button added or removed, and a dock shown or hidden, are
// what move the others.
const char* const kEventNames[] = {"object:children-changed", "object:state-changed:showing"};

}  // namespace

// The accessibility tree as the last complete read left it; asking for it starts a read when one
// is due, and never waits for it.
class Host::Tree : public ax::Client {
 public:
  explicit Tree(Host& host) : host_(host) {}
  std::optional<ax::Element> dockApplication() override {
    host_.readIfDue();
    return host_.presented_.dockApplication();
  }
  std::optional<std::vector<ax::Element>> children(ax::Element element) override {
    return host_.presented_.children(element);
  }
  std::optional<ax::Value> attribute(ax::Element element, const QString& name) override {
    return host_.presented_.attribute(element, name);
  }
  std::optional<std::vector<ax::Value>> attributes(ax::Element element,
                                                   const QStringList& names) override {
    return host_.presented_.attributes(element, names);
  }

 private:
  Host& host_;
};

Host::Host(QDBusConnection session, std::function<std::vector<ScreenScale>()> screens,
           const SlideSignalMaker& slideSignal)
    : session_(std::move(session)),
      screens_(std::move(screens)),
      tree_(std::make_unique<Tree>(*this)),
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
  // The accessibility bus's launcher: its leaving is the bus gone, its coming a new bus.
  auto* busWatcher = new QDBusServiceWatcher(QString::fromLatin1(kA11yService), session_,
                                             QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(busWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
          [this](const QString&, const QString&, const QString& owner) { busNameChanged(owner); });
  connectBus();
}

Host::~Host() {
  registerEvents(false);
}

ax::Client& Host::accessibility() {
  return *tree_;
}

DockHost::AccessPrompt Host::accessPrompt() const {
  AccessPrompt prompt;
  prompt.title = tr("Accessibility Is Off");
  prompt.text =
      tr("Kestrelle reads where Dash-to-Dock\u2019s icons are through GNOME\u2019s accessibility "
         "bus, which is turned off.");
  prompt.informative =
      tr("Turn it on to let Kestrelle draw its lines: Kestrelle can switch on GNOME\u2019s "
         "accessibility setting (toolkit-accessibility) for you. Log out and back in if the dock "
         "still cannot be read.");
  prompt.button = tr("Turn On Accessibility");
  prompt.welcome.stepTitle = tr("Turn On Accessibility");
  prompt.welcome.stepDetail =
      tr("GNOME\u2019s accessibility bus is off. Kestrelle turns it on to see where your dock "
         "icons are.");
  prompt.welcome.needed =
      tr("Kestrelle needs GNOME\u2019s accessibility bus to see where your dock icons are.");
  return prompt;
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
      !names->isServiceRegistered(QString::fromLatin1(kA11yService)).value())
    return false;
  // The shell knows what runs, whichever mode enabled it; its settings stand in where it does not
  // answer.
  return dockExtensionRuns(session).value_or(GnomeSettings().dashToDockEnabled());
}

// The accessibility bus's address, asked without waiting; a connection of our own to it then.
void Host::connectBus() {
  if (asking_ || !session_.isConnected()) return;
  asking_ = true;
  const QDBusMessage message = QDBusMessage::createMethodCall(
      QString::fromLatin1(kA11yService), QStringLiteral("/org/a11y/bus"),
      QString::fromLatin1(kA11yService), QStringLiteral("GetAddress"));
  // No activation: a session without the bus's launcher is one without accessibility.
  QDBusMessage noStart = message;
  noStart.setAutoStartService(false);
  auto* watcher = new QDBusPendingCallWatcher(session_.asyncCall(noStart, kAddressTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    asking_ = false;
    const std::optional<QString> address = Atspi::decodeAddress(w->reply());
    if (!address) {
      const QString error = w->reply().errorName();
      qCDebug(Atspi::lcAtspi) << "no accessibility bus:" << error;
      // No launcher: asking again before its name has an owner would get the same answer. A
      // launcher slow to answer (a loaded machine at login) is asked again at the next read.
      waitingForBus_ = error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
                       error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
                       w->reply().type() == QDBusMessage::ReplyMessage;
      return;
    }
    QDBusConnection bus = DockClient::connectTo(*address);
    if (!bus.isConnected()) {
      qCWarning(Atspi::lcAtspi).noquote() << "the accessibility bus does not answer at" << *address;
      QDBusConnection::disconnectFromBus(bus.name());
      waitingForBus_ = true;
      return;
    }
    waitingForBus_ = false;
    bus_ = bus;
    client_ = std::make_unique<DockClient>(bus);
    connect(client_.get(), &DockClient::shellChanged, this, &Host::follow);
    registerEvents(true);
    // The registry tells when an application joins or leaves the bus: a shell that restarts
    // shows up there before it has a dock.
    bus_->connect(QString::fromLatin1(Atspi::kRegistryService),
                  QString::fromLatin1(Atspi::kRootPath), QString::fromLatin1(kEvents),
                  QStringLiteral("ChildrenChanged"), this, SLOT(onRegistryEvent()));
    heard();
  });
}

void Host::loseBus() {
  const bool had = bus_.has_value() || client_ || presented_.hasItems();
  // From the event loop: this may run inside one of the client's own answers.
  if (client_) {
    client_->disconnect(this);
    client_.release()->deleteLater();
  }
  if (bus_) {
    QDBusConnection::disconnectFromBus(bus_->name());
    bus_.reset();
  }
  followed_.clear();
  scheduler_.reset();
  slide_.stop();
  slideLook_.stop();
  firstButton_.reset();
  waitingForBus_ = true;
  if (!had) return;
  qCWarning(Atspi::lcAtspi) << "the accessibility bus is gone: waiting for it";
  busLost_ = true;
  // The lines leave as they leave a hidden dock; the panel says why.
  presented_.present(std::nullopt);
  emit changed();
}

void Host::busNameChanged(const QString& owner) {
  if (owner.isEmpty()) {
    loseBus();
    return;
  }
  // A launcher of its own: a new bus, whatever the old connection still says.
  if (bus_ || client_) loseBus();
  waitingForBus_ = false;
  connectBus();
}

QString Host::unreadableReason() const {
  return busLost_ ? PanelTexts::text(PanelTexts::accessibilityBusLost) : QString();
}

void Host::registerEvents(bool on) {
  if (!bus_ || !bus_->isConnected()) return;
  const QString registry = QString::fromLatin1(Atspi::kRegistryService);
  const QString path = QString::fromLatin1(Atspi::kRegistryPath);
  const QString interface = QStringLiteral("org.a11y.atspi.Registry");
  for (const char* event : kEventNames) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        registry, path, interface,
        on ? QStringLiteral("RegisterEvent") : QStringLiteral("DeregisterEvent"));
    // at-spi2-core 2.46 takes the event, properties and a bus name; older ones the event alone,
    // and answer the longer form with an error, which is harmless.
    message.setArguments(on ? QVariantList{QString::fromLatin1(event), QStringList{}, QString()}
                            : QVariantList{QString::fromLatin1(event)});
    bus_->call(message, QDBus::NoBlock);
    if (on) {
      message.setArguments({QString::fromLatin1(event)});
      bus_->call(message, QDBus::NoBlock);
    }
  }
}

void Host::follow(const QString& shell) {
  if (shell == followed_ || !bus_) return;
  const QString interface = QString::fromLatin1(kEvents);
  for (const char* member : {"ChildrenChanged", "StateChanged"}) {
    if (!followed_.isEmpty())
      bus_->disconnect(followed_, {}, interface, QString::fromLatin1(member), this,
                       SLOT(onEvent(QDBusMessage)));
    if (!shell.isEmpty())
      bus_->connect(shell, {}, interface, QString::fromLatin1(member), this,
                    SLOT(onEvent(QDBusMessage)));
  }
  followed_ = shell;
  heard();
}

void Host::onRegistryEvent() {
  if (followed_.isEmpty()) heard();
}

void Host::onEvent(const QDBusMessage& message) {
  if (message.service() != followed_) return;
  if (message.member() == QLatin1String("StateChanged")) {
    const QVariantList arguments = message.arguments();
    if (arguments.isEmpty() || arguments.front().toString() != QLatin1String("showing")) return;
  }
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
  checkBus();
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

void Host::checkBus() {
  // Our connection broke (the bus's daemon went): the launcher is asked once more, since it may
  // have a new bus already; after that only its name changing owner asks again.
  if (bus_ && !bus_->isConnected()) {
    loseBus();
    waitingForBus_ = false;
  }
}

bool Host::startRead(int budgetMs) {
  checkBus();
  if (!client_ || !bus_) {
    if (!waitingForBus_) connectBus();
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
  std::optional<std::vector<PresentedDock::Item>> now;
  if (result.kind == DockClient::ReadResult::Kind::Buttons) now = itemsOf(result.buttons);
  bool differs = now.has_value() != presented_.hasItems() || (now && *now != presented_.items());
  const Outcome outcome = !now ? Outcome::Failed : differs ? Outcome::Changed : Outcome::Same;
  // The dock read on the new bus: the panel has nothing more to say about it.
  if (busLost_ && now) {
    busLost_ = false;
    differs = true;
  }
  if (differs) presented_.present(now);
  std::vector<std::optional<QRect>> firsts;
  for (std::size_t i = 0; i < result.buttons.size(); ++i)
    if (i == 0 || result.buttons[i].dock != result.buttons[i - 1].dock)
      firsts.emplace_back(result.buttons[i].extents);
  firstButton_ = Atspi::unitedFirstButtons(firsts);
  followSlides();
  scheduler_.finished(outcome);
  if (differs) emit changed();
}

std::vector<PresentedDock::Item> Host::itemsOf(const std::vector<DockClient::Button>& buttons) {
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

  return presentedItems(buttons, keys, screens_ ? screens_() : std::vector<ScreenScale>(),
                        settings_.dockIconSize());
}

}  // namespace kestrelle::DashToDock
