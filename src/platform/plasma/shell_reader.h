// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "platform/atspi/atspi_read.h"
#include "platform/cancellable_read.h"
#include "platform/plasma/task_buttons.h"

namespace kestrelle::Plasma {

// Reads plasmashell's panels over the accessibility bus, never waiting: every call is
// asynchronous with the time left of the read's budget, and a read answers once, from the event
// loop. Qt's bridge has no Collection, so the tree is walked with GetChildren from plasmashell's
// root (found once among the registry's applications by its name), going only into SHOWING
// objects; each SHOWING frame and push button found is then asked its role, name, description
// and extents, all at once. A read that finds plasmashell gone forgets it, so that the next one
// looks for it again.
class ShellReader : public QObject {
  Q_OBJECT
 public:
  struct Result {
    enum class Kind { Panels, Failed, OverBudget, NoShell } kind = Kind::Failed;
    std::vector<PanelRead> panels;  // every SHOWING frame, in the tree's order
  };
  explicit ShellReader(QDBusConnection bus, QObject* parent = nullptr);
  ~ShellReader() override;

  void startRead(int budgetMs, std::function<void(Result)> done);
  bool reading() const { return read_.active(); }
  // plasmashell's name on the accessibility bus while known: events are taken from it only.
  QString shell() const { return shell_; }
  quint64 callCount() const { return calls_ + walk_.callCount(); }

 signals:
  void shellChanged(const QString& shell);

 private:
  using Read = CancellableRead<Result>;
  using Reply = std::function<void(std::optional<QVariantList>)>;
  void call(const QString& service, const QString& path, const char* interface,
            const QString& method, const QVariantList& arguments, Reply reply);
  void findShell();
  void walk();
  void describe(std::vector<Atspi::ObjectRef> found);
  void fail(const QString& why, bool gone = false);
  void setShell(const QString& shell);

  QDBusConnection bus_;
  Read read_;
  Atspi::ChildrenWalk walk_;
  QString shell_;
  quint64 calls_ = 0;
};

}  // namespace kestrelle::Plasma
