// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <functional>

#include "platform/dock_host.h"

namespace kestrelle {

// The accessibility prompt, as the system shows it to an app that asks for access it does not
// have: what is needed, and a way to the settings where it is granted. Not modal; shown once at
// a time.
class TrustPrompt {
 public:
  TrustPrompt(DockAccess::Prompt text, std::function<void()> openSettings);
  ~TrustPrompt();

  void show();
  QMessageBox* box() const { return box_; }

 private:
  DockAccess::Prompt text_;
  std::function<void()> openSettings_;
  QPointer<QMessageBox> box_;
};

}  // namespace kestrelle
