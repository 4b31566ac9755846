#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "desktop.h"

// Xfce's window manager and panel on a Desktop's display, in a session of their own: a private
// session bus (the panel's tray speaks StatusNotifierItem over it) started with its own HOME and
// the Desktop's XDG folders, so xfconf reads and writes the panel's settings there. The panel is
// one bar along the top with a tray at its right end. Every process is ended by its pid.
class XfceSession {
 public:
  explicit XfceSession(Desktop& desktop, bool compositor = true);
  ~XfceSession();
  XfceSession(const XfceSession&) = delete;
  XfceSession& operator=(const XfceSession&) = delete;

  // The bus runs, and the panel's bar is mapped.
  bool ok() const { return bar_.has_value(); }
  QProcessEnvironment environment() const { return env_; }
  std::optional<QRect> bar() const { return bar_; }
  // Starts a program in the session, ended with it.
  QProcess* start(const QString& program, const QStringList& args);

 private:
  void writePanelConfig() const;

  Desktop& desktop_;
  QProcessEnvironment env_;
  std::vector<std::unique_ptr<QProcess>> processes_;
  std::optional<QRect> bar_;
};
