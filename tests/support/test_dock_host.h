#pragma once

#include <functional>
#include <optional>

#include "platform/dock_list_arranger.h"
#include "platform/dock_host.h"

// A Dock host for controller tests: reads the given accessibility stand-in, trusted as the test
// says, and arranges the simulated Dock's list unless the test gives another arranger or none.
class TestDockHost : public kestrelle::DockHost {
 public:
  explicit TestDockHost(
      kestrelle::ax::Client& ax, std::function<bool()> trust = [] { return true; })
      : trusted(std::move(trust)), ax_(ax) {}

  QString name() const override { return QStringLiteral("test"); }
  kestrelle::ax::Client& accessibility() override { return ax_; }
  bool needsGrant() const override { return grantNeeded; }
  bool isTrusted() override { return trusted && trusted(); }
  AccessPrompt accessPrompt() const override { return prompt ? *prompt : DockHost::accessPrompt(); }
  bool turnOnAccess() override { return turnOn && turnOn(); }
  kestrelle::DockArranger* arranger() override { return arranges; }
  Window window() const override { return {"Dock", {}}; }
  bool announcesChanges() const override { return announces; }
  quint32 backdrop() const override { return 0xff2c2c30; }
  QString unreadableReason() const override { return unreadable; }

  std::function<bool()> trusted;
  bool grantNeeded = true;
  // Gives access itself when set (and says whether it could); the system's settings otherwise.
  std::function<bool()> turnOn;
  bool announces = false;
  QString unreadable;                  // why the Dock cannot be read, as a host would say it
  std::optional<AccessPrompt> prompt;  // the Mac's grant unless set
  kestrelle::DockListArranger dockList;
  kestrelle::DockArranger* arranges = &dockList;

 private:
  kestrelle::ax::Client& ax_;
};
