#include "platform/dock_host.h"

#include "platform/socket_ax_client.h"
#include "platform/trust.h"

namespace kestrelle {
namespace {

class SimulatedDockHost : public DockHost {
 public:
  QString name() const override { return QStringLiteral("simulated"); }
  ax::Client& accessibility() override { return client_; }
  bool needsGrant() const override { return true; }
  bool isTrusted() override { return Trust::isProcessTrusted(); }
  bool rearrangeable() const override { return true; }
  Window window() const override { return {"Dock", {}}; }

 private:
  SocketAxClient client_;
};

}  // namespace

std::unique_ptr<DockHost> makeSimulatedDockHost() {
  return std::make_unique<SimulatedDockHost>();
}

std::optional<DockChoice> dockChoiceFrom(const QString& name) {
  if (name == QLatin1String("auto")) return DockChoice::Automatic;
  if (name == QLatin1String("simulated")) return DockChoice::Simulated;
  if (name == QLatin1String("plank")) return DockChoice::Plank;
  return std::nullopt;
}

}  // namespace kestrelle
