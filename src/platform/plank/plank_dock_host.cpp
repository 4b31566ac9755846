// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/plank/plank_dock_host.h"

#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <algorithm>

namespace kestrelle::Plank {
namespace {

// With nothing heard from Plank, it is read again no more often than this, in case a change went
// unannounced: its lists and its positions, since a Plank that moved back on screen (its window
// unseen inside a frame, or an event missed) says nothing on the bus. The controller's resting
// poll, slower than this, sets the pace.
constexpr auto kSafetyNet = std::chrono::seconds(3);
// Rereads after an announced change, while Plank's animation settles.
constexpr int kSettleMs = 120;
constexpr int kSettleRounds = 3;
// A whole read of Plank (lists and every position) gets this long at first, and twice as long
// after each read that ran past it, up to the most.
constexpr int kBudgetMs = 1000;
constexpr int kMaxBudgetMs = 32000;
// A read that took longer than this is followed by a pause as long.
constexpr qint64 kSlowMs = 100;

}  // namespace

// The accessibility tree as the last complete read of Plank left it. Asking for it never waits on
// Plank: when the tree is stale, a read starts in the background and the tree answers as it was;
// once the read is in and shows something else, `onNewLayout` runs (the host's changed()). A read
// that runs past its budget is dropped, the tree kept, and Plank is read less often: the budget
// doubles and the next read waits that long.
class Host::Cached : public ax::Client {
 public:
  Cached(AxClient& inner, std::function<void()> onNewLayout)
      : inner_(inner), onNewLayout_(std::move(onNewLayout)) {
    backOff_.setSingleShot(true);
    QObject::connect(&backOff_, &QTimer::timeout, [this] {
      if (stale_) onNewLayout_();  // asks for the tree again, which starts the read now due
    });
  }

  void invalidate() { stale_ = true; }
  // Plank spoke (or came or went): the wait after a slow read ends, so that a Plank running again
  // after a stop is read at once. The budget stays as long as the last slow read made it.
  void heard() {
    stale_ = true;
    backOff_.stop();
  }

  std::optional<ax::Element> dockApplication() override {
    const auto now = std::chrono::steady_clock::now();
    if (stale_ || now - readAt_ >= kSafetyNet) startRead();
    if (!inner_.hasItems()) return std::nullopt;
    return AxClient::kApplication;
  }
  std::optional<std::vector<ax::Element>> children(ax::Element element) override {
    return inner_.children(element);
  }
  std::optional<ax::Value> attribute(ax::Element element, const QString& name) override {
    return inner_.attribute(element, name);
  }
  std::optional<std::vector<ax::Value>> attributes(ax::Element element,
                                                   const QStringList& names) override {
    return inner_.attributes(element, names);
  }

 private:
  void startRead() {
    if (inner_.reading() || backOff_.isActive()) return;  // the read under way, or a slow Plank
    readAt_ = std::chrono::steady_clock::now();
    stale_ = false;
    took_.start();
    inner_.startRead(budgetMs_,
                     [this](AxClient::ReadResult result) { finished(std::move(result)); });
  }

  void finished(AxClient::ReadResult result) {
    using Kind = AxClient::ReadResult::Kind;
    const qint64 took = took_.elapsed();
    if (result.kind == Kind::OverBudget) {
      budgetMs_ = std::min(budgetMs_ * 2, kMaxBudgetMs);
      stale_ = true;  // read again once the wait is over
      backOff_.start(budgetMs_);
      return;
    }
    budgetMs_ = kBudgetMs;
    const bool had = inner_.hasItems();
    if (result.kind == Kind::Items) {
      const bool differs = !had || inner_.items() != result.items;
      inner_.adopt(std::move(result.items), result.uris);
      if (differs) onNewLayout_();
    } else if (result.kind == Kind::Failed) {
      inner_.adopt(std::nullopt, {});
      if (had) onNewLayout_();
    }
    // A Plank slow to answer is read at most half the time.
    if (took > kSlowMs) backOff_.start(int(took));
    // A change heard while the read was under way: it may not show in this read.
    if (stale_ && !backOff_.isActive()) onNewLayout_();
  }

  AxClient& inner_;
  std::function<void()> onNewLayout_;
  bool stale_ = true;
  std::chrono::steady_clock::time_point readAt_;
  int budgetMs_ = kBudgetMs;
  QElapsedTimer took_;
  QTimer backOff_;
};

Host::Host(QDBusConnection bus, std::function<QPoint()> primaryOrigin)
    : bus_(bus),
      client_(bus, &settings_, std::move(primaryOrigin)),
      watcher_(bus, &settings_),
      cached_(std::make_unique<Cached>(client_, [this] { emit changed(); })),
      launchers_(bus),
      arranger_(launchers_) {
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, [this] {
    if (++settleRounds_ >= kSettleRounds) settle_.stop();
    cached_->invalidate();
    emit changed();
  });
  connect(&watcher_, &Watcher::changed, this, &Host::heard);
}

Host::~Host() = default;

ax::Client& Host::accessibility() {
  return *cached_;
}

void Host::heard() {
  cached_->heard();
  settleRounds_ = 0;
  settle_.start();
  emit changed();
}

void Host::windowMoved() {
  cached_->invalidate();
}

DockTraits Host::traits() const {
  Welcome::AccessTexts welcome;
  welcome.stepTitle = tr("Find Plank");
  // The backdrop is the middle of the Default theme's plate, whose fill runs from 41,41,41 to
  // 80,80,80.
  return {.window = {.windowClass = "plank"},
          .backdrop = 0xff3c3c3c,
          .pacing = DockTraits::Pacing::Announced,
          .zooms = [this] { return settings_.read().zoomEnabled; },
          .words = ownWords(),
          .welcome = welcome};
}

// Plank's words: Alt over the dock, Kestrelle's item in the tray (Plank runs beside a panel),
// a plain right-click on a line, and no access to give.
HostWords Host::ownWords() {
  HostWords w;
  w.keySymbol.clear();
  w.keyName = tr("Alt");
  w.addLine = tr("Hold Alt and click a dot between two icons on the dock.");
  w.lookBefore = tr("Click ");
  w.lookAfter =
      tr(" in the tray for colors, thickness and height. Right-click a line on the dock "
         "to style just that one.");
  w.sortTooltip =
      tr("Groups your apps by category and puts a line between groups. Plank "
         "restarts. Undo is in Kestrelle's panel.");
  w.hint =
      tr("Hold Alt over the dock to add, move or remove lines. Right-click a line to change "
         "just that one.");
  return w;
}

bool Host::running(const QDBusConnection& bus) {
  const QDBusConnectionInterface* names = bus.interface();
  return names && names->isServiceRegistered(QString::fromLatin1(kService)).value();
}

}  // namespace kestrelle::Plank
