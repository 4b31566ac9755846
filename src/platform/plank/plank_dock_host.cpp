// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "platform/plank/plank_dock_host.h"

#include <QDBusConnectionInterface>

#include "platform/read_scheduler.h"

namespace kestrelle::Plank {
namespace {

// With nothing heard from Plank, it is read again no more often than every 3 s, in case a change
// went unannounced: its lists and its positions, since a Plank that moved back on screen (its
// window unseen inside a frame, or an event missed) says nothing on the bus. The controller's
// resting poll, slower than this, sets the pace. After an announced change Plank settles its
// items over a few frames: three rereads follow the first read, 120 ms apart, whatever they find.
ReadScheduler::Pacing pacing() {
  ReadScheduler::Pacing pacing;
  pacing.safetyNetMs = 3000;
  pacing.settleMs = 120;
  pacing.minSettleReads = 4;
  pacing.maxSettleReads = 4;
  return pacing;
}

}  // namespace

// Plank as the last complete read of it left it. Asking for it never waits on Plank: when a read
// is due, it starts in the background and the answer is the items as they were; once the read is
// in and shows something else, `onNewLayout` runs (the host's changed()).
class Host::Cached : public DockSource {
 public:
  Cached(Client& inner, std::function<void()> onNewLayout)
      : inner_(inner),
        onNewLayout_(std::move(onNewLayout)),
        scheduler_(pacing(), [this](int budgetMs) {
          inner_.startRead(budgetMs,
                           [this](Client::ReadResult result) { finished(std::move(result)); });
          return true;
        }) {}

  void invalidate() { scheduler_.invalidate(); }
  void heard() { scheduler_.heard(); }

  std::optional<std::vector<DockItem>> items() override {
    scheduler_.ask();
    if (!inner_.hasItems()) return std::nullopt;
    return inner_.shown();
  }

 private:
  void finished(Client::ReadResult result) {
    using Kind = Client::ReadResult::Kind;
    using Outcome = ReadScheduler::Outcome;
    Outcome outcome = Outcome::OverBudget;
    bool differs = false;
    const bool had = inner_.hasItems();
    if (result.kind == Kind::Items) {
      differs = !had || inner_.items() != result.items;
      inner_.adopt(std::move(result.items), result.uris);
      outcome = differs ? Outcome::Changed : Outcome::Same;
    } else if (result.kind == Kind::Failed) {
      inner_.adopt(std::nullopt, {});
      differs = had;
      outcome = Outcome::Failed;
    }
    // The scheduler first, so that the layout's listeners find it up to date.
    scheduler_.finished(outcome);
    if (differs) onNewLayout_();
  }

  Client& inner_;
  std::function<void()> onNewLayout_;
  ReadScheduler scheduler_;
};

Host::Host(QDBusConnection bus)
    : bus_(bus),
      client_(bus, &settings_),
      watcher_(bus, &settings_),
      cached_(std::make_unique<Cached>(client_, [this] { emit changed(); })),
      launchers_(bus),
      arranger_(launchers_) {
  connect(&watcher_, &Watcher::changed, this, &Host::heard);
}

Host::~Host() = default;

DockSource& Host::source() {
  return *cached_;
}

void Host::heard() {
  cached_->heard();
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
