// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <functional>
#include <optional>

#include "platform/ax_tree_source.h"
#include "platform/dock_host.h"
#include "platform/dock_list_arranger.h"

// A Dock host for controller tests: reads the given accessibility stand-in as the simulated Dock
// is read (in the Mac's space, whose origin is the desktop's here), trusted as the test says, and
// arranges the simulated Dock's list unless the test gives another arranger or none.
class TestDockHost : public kestrelle::DockHost {
 public:
  explicit TestDockHost(
      kestrelle::ax::Client& ax, std::function<bool()> trust = [] { return true; })
      : trusted(std::move(trust)), source_(ax, {}), grant_(*this) {}

  QString name() const override { return QStringLiteral("test"); }
  kestrelle::DockSource& source() override { return source_; }
  kestrelle::DockTraits traits() const override {
    return {.window = {.title = "Dock"},
            .pacing = announces ? kestrelle::DockTraits::Pacing::Announced
                                : kestrelle::DockTraits::Pacing::Polled,
            .welcome = welcome};
  }
  kestrelle::DockAccess* access() override { return grantNeeded ? &grant_ : nullptr; }
  kestrelle::DockArranger* arranger() override { return arranges; }
  QString unreadableReason() const override { return unreadable; }

  std::function<bool()> trusted;
  // Whether the answer is known yet; always unless set.
  std::function<bool()> known;
  bool grantNeeded = true;
  // Gives access itself when set (and says whether it could); the system's settings otherwise.
  std::function<bool()> turnOn;
  bool announces = false;
  QString unreadable;  // why the Dock cannot be read, as a host would say it
  std::optional<kestrelle::DockAccess::Prompt> prompt;  // the Mac's grant unless set
  kestrelle::Welcome::AccessTexts welcome;              // the Mac's unless set
  kestrelle::DockListArranger dockList;
  kestrelle::DockArranger* arranges = &dockList;

 private:
  class Grant : public kestrelle::DockAccess {
   public:
    explicit Grant(TestDockHost& host) : host_(host) {}
    bool trusted() override { return host_.trusted && host_.trusted(); }
    Prompt prompt() const override { return host_.prompt ? *host_.prompt : DockAccess::prompt(); }
    bool turnOn() override { return host_.turnOn && host_.turnOn(); }
    bool known() override { return !host_.known || host_.known(); }

   private:
    TestDockHost& host_;
  };

  kestrelle::AxTreeSource source_;
  Grant grant_;
};
