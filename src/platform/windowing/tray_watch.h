#pragma once

#include <QObject>
#include <QTimer>

class QDBusServiceWatcher;

namespace kestrelle::windowing {

// Tells when a tray turns up after the program started: a desktop's tray often comes later than
// the programs of its session (GNOME's AppIndicator extension is loaded with the shell's
// extensions, a login item may start before it). The D-Bus tray's watcher name is followed on the
// session bus; once it is there, whether the tray can take an icon is asked a few times, since its
// host registers just after the name. No cost while nothing changes.
class TrayWatch : public QObject {
  Q_OBJECT
 public:
  explicit TrayWatch(QObject* parent = nullptr);

 signals:
  // A tray can now take an icon.
  void available();

 private:
  void check();

  QDBusServiceWatcher* watcher_ = nullptr;
  QTimer retry_;
  int tries_ = 0;
};

}  // namespace kestrelle::windowing
