// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QObject>
#include <QTimer>
#include <memory>

#include "panel/status_place.h"

class QDBusConnection;
class QDBusServiceWatcher;

namespace kestrelle::windowing {

class EmbedTrayWatch;

// Follows what the session offers the status item: a D-Bus tray (the StatusNotifierWatcher's name
// on the session bus and whether a host has registered with it, which a tray does a moment after
// taking the name, or long after), whether that watcher is GNOME Shell's own, and an XEmbed tray
// (the owner of the screen's tray selection). Trays come and go with the session: a desktop's tray
// often starts later than the programs of its session, an extension is turned off and on, a panel
// restarts. Every change is heard (name owners, the watcher's host signals, the selection's owner),
// nothing is polled, and a change is read once things have held still for a moment, so a watcher
// that flaps costs one read when it stops, not one per flap.
class TrayWatch : public QObject {
  Q_OBJECT
 public:
  // Reads the offer at once, each question bounded by a short timeout.
  explicit TrayWatch(QObject* parent = nullptr);
  ~TrayWatch() override;

  StatusPlace::Offer offer() const { return offer_; }
  // The XEmbed tray's manager window; 0 when there is none.
  quint32 embedManager() const { return manager_; }

  static constexpr int kSettleMs = 200;

 signals:
  // The offer (or the XEmbed tray's manager) is another than before.
  void changed();

 private slots:
  void heard();

 private:
  void ask();
  void answered(bool host, const QString& watcherOwner, const QString& shellOwner);

  std::unique_ptr<QDBusConnection> session_;
  QDBusServiceWatcher* names_ = nullptr;
  std::unique_ptr<EmbedTrayWatch> embed_;
  QTimer settle_;
  StatusPlace::Offer offer_;
  quint32 manager_ = 0;
  quint64 asked_ = 0;  // the number of the last question sent, so a stale answer is dropped
};

}  // namespace kestrelle::windowing
