// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QDBusConnection>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "platform/cancellable_read.h"
#include "platform/cinnamon/cinnamon_reply.h"

namespace kestrelle::Cinnamon {

Q_DECLARE_LOGGING_CATEGORY(lcCinnamon)

inline constexpr char kService[] = "org.Cinnamon";

// The one script Eval runs: the grouped window lists as decodeLists() reads them. Fixed text,
// with nothing of anyone's input in it.
QString readScript();

// Reads Cinnamon's grouped window lists with one asynchronous Eval call on the session bus,
// bounded by the read's budget; the answer comes from the event loop.
class EvalClient : public QObject {
  Q_OBJECT
 public:
  struct Result {
    enum class Kind {
      Failed,       // no answer: Cinnamon not on the bus (starting, gone), the bus broke
      Unsupported,  // this Cinnamon offers no Eval, or its answer does not fit
      OverBudget,
      Lists,
    };
    Kind kind = Kind::Failed;
    std::vector<WindowList> lists;
    // What went wrong, for the log.
    QString why;
  };

  explicit EvalClient(QDBusConnection bus, QObject* parent = nullptr);

  // Drops a read under way: its answer reaches nobody.
  void read(int budgetMs, std::function<void(Result)> done);

 private:
  QDBusConnection bus_;
  CancellableRead<Result> read_;
};

}  // namespace kestrelle::Cinnamon
