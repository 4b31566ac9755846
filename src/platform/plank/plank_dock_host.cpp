#include "platform/plank/plank_dock_host.h"

#include <QDBusConnectionInterface>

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

}  // namespace

// The accessibility tree as the last read of Plank left it: a new read only when it is stale.
class Host::Cached : public ax::Client {
 public:
  explicit Cached(AxClient& inner) : inner_(inner) {}

  void invalidate() { stale_ = true; }

  std::optional<ax::Element> dockApplication() override {
    const auto now = std::chrono::steady_clock::now();
    if (!stale_ && now - readAt_ < kSafetyNet) return app_;
    readAt_ = now;
    stale_ = false;
    app_ = inner_.dockApplication();
    return app_;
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
  AxClient& inner_;
  bool stale_ = true;
  std::chrono::steady_clock::time_point readAt_;
  std::optional<ax::Element> app_;
};

Host::Host(QDBusConnection bus, std::function<QPoint()> primaryOrigin)
    : bus_(bus),
      client_(bus, &settings_, std::move(primaryOrigin)),
      watcher_(bus, &settings_),
      cached_(std::make_unique<Cached>(client_)) {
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
  cached_->invalidate();
  settleRounds_ = 0;
  settle_.start();
  emit changed();
}

void Host::windowMoved() {
  cached_->invalidate();
}

bool Host::running(const QDBusConnection& bus) {
  const QDBusConnectionInterface* names = bus.interface();
  return names && names->isServiceRegistered(QString::fromLatin1(kService)).value();
}

}  // namespace kestrelle::Plank
