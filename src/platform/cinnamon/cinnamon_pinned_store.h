// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QDBusConnection>
#include <QString>
#include <functional>
#include <optional>

#include "platform/cinnamon/cinnamon_arranger.h"
#include "platform/cinnamon/cinnamon_eval_write.h"

namespace kestrelle::Cinnamon {

// The pinned apps of one grouped window list: read from its settings file, written with one Eval
// on the shell's bus, answered later.
class PinnedStore : public PinnedList {
 public:
  using Instance = std::function<std::optional<QString>()>;
  // `instance` names the applet instance whose list is sorted; by default the one Cinnamon's
  // "enabled-applets" puts first (PinnedFile::listInstance).
  explicit PinnedStore(QDBusConnection bus, Instance instance = {},
                       int timeoutMs = EvalWrite::kTimeoutMs);

  Read read() override;
  bool write(const QStringList& expected, const QStringList& ids, Done done) override;

  // The instance "enabled-applets" of org.cinnamon puts first, when the schema is installed.
  static std::optional<QString> enabledInstance();

 private:
  Instance instance_;
  // The instance of the last read: a write goes to the list it was read from.
  std::optional<QString> read_;
  EvalWrite eval_;
};

}  // namespace kestrelle::Cinnamon
