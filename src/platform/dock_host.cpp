#include "platform/dock_host.h"

#include "dock/dock_list_arranger.h"
#include "dock/dock_prefs.h"
#include "platform/dock_process.h"
#include "platform/socket_ax_client.h"
#include "platform/trust.h"

namespace kestrelle {
namespace {

class SimulatedDockHost : public DockHost {
 public:
  SimulatedDockHost() {
    DockPrefs::setRestarter([] { DockProcess::restart(); });
  }
  ~SimulatedDockHost() override { DockPrefs::setRestarter({}); }

  QString name() const override { return QStringLiteral("simulated"); }
  ax::Client& accessibility() override { return client_; }
  bool needsGrant() const override { return true; }
  bool isTrusted() override { return Trust::isProcessTrusted(); }
  DockArranger* arranger() override { return &arranger_; }
  Window window() const override { return {"Dock", {}}; }
  // The simulated Dock's own plate.
  quint32 backdrop() const override { return 0xff2c2c30; }

 private:
  SocketAxClient client_;
  DockListArranger arranger_;
};

}  // namespace

DockHost::AccessPrompt DockHost::accessPrompt() const {
  return {.title = tr("Accessibility Access"),
          .text = tr("\u201CKestrelle\u201D would like to control this computer using "
                     "accessibility features."),
          .informative =
              tr("Kestrelle reads the positions of the Dock\u2019s icons to draw its lines between "
                 "them. Grant access in Privacy & Security, Accessibility, in System Settings."),
          .button = tr("Open System Settings")};
}

std::unique_ptr<DockHost> makeSimulatedDockHost() {
  return std::make_unique<SimulatedDockHost>();
}

bool simulatedDockRunning() {
  return DockProcess::runningPid().has_value();
}

}  // namespace kestrelle
