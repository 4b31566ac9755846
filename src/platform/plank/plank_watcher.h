// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace kestrelle::Plank {

class Settings;

// Tells when what Plank shows may have changed: Plank's own Changed signal, Plank starting,
// quitting or being replaced on the bus, and any change to its settings (delivered by GSettings
// through the GLib main loop that Qt's event dispatcher runs). Only listens: it sends nothing to
// Plank, ever. Changed counts only from the connection that owns Plank's name. Several of these in
// one turn of the event loop make one changed(), and a flood makes one per kMinIntervalMs with a
// last one after it.
class Watcher : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kMinIntervalMs = 50;

  // `settings` may be null; when given it must outlive the watcher.
  Watcher(QDBusConnection bus, const Settings* settings, QObject* parent = nullptr);
  ~Watcher() override;

 signals:
  void changed();

 private slots:
  void note();
  void heardChanged();

 private:
  QDBusConnection bus_;
  const Settings* settings_;
  unsigned long settingsHandler_ = 0;
  void listen(bool on);

  QTimer coalesce_;
  bool listening_ = false;
  QElapsedTimer sinceLast_;  // since the last changed()
};

}  // namespace kestrelle::Plank
