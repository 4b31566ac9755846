// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QAbstractNativeEventFilter>
#include <QIcon>
#include <QObject>
#include <QRect>
#include <QWidget>
#include <functional>

namespace kestrelle::windowing {

// The XEmbed tray's manager, the owner of the screen's tray selection, followed through the X
// server's selection events (XFixes): its coming, going and replacement are heard, never polled.
class EmbedTrayWatch : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT
 public:
  EmbedTrayWatch();
  ~EmbedTrayWatch() override;

  // The manager's window now (one round trip); 0 when there is none or no X display.
  quint32 manager() const;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override;

 signals:
  void changed();

 private:
  quint32 selection_ = 0;
  quint8 selectionEvent_ = 0;
  bool installed_ = false;
};

// The status item as an icon window embedded in an XEmbed tray (the system tray protocol): the
// tray reparents our window into its bar and hands every click to it as it came, so one press
// opens the panel, and the window's place on the screen is where the panel hangs from. Made per
// manager: a tray that goes leaves the window on the root, which then hides at once.
class EmbeddedTrayIcon : public QWidget, public QAbstractNativeEventFilter {
 public:
  EmbeddedTrayIcon(QIcon icon, std::function<void()> clicked);
  ~EmbeddedTrayIcon() override;

  // Asks the tray's manager to take the window; false when it cannot be asked.
  bool dock(quint32 manager);
  // Where the icon shows on the desktop, in Qt's coordinates; empty while not in a tray.
  QRect globalGeometry() const;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QIcon icon_;
  std::function<void()> clicked_;
  bool docked_ = false;
};

}  // namespace kestrelle::windowing
