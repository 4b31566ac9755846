// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

namespace kestrelle {

// The small animated picture of an option-click adding a line: a key cap beside a piece of the
// Dock. Every picture is drawn from the clock alone. It repaints at 30 frames a second, and only
// while it is on screen; hidden, it runs no timer and paints nothing.
class OptionClickDemo : public QWidget {
  Q_OBJECT
 public:
  explicit OptionClickDemo(QWidget* parent = nullptr);

  // Seconds since a fixed reference date. The default reads the system clock, or stands still
  // at KESTRELLE_DEMO_TIME when that is set (for screenshots of one moment).
  void setClock(std::function<double()> clock);
  // The whole picture's opacity, so it can be dimmed with its step.
  void setOpacity(double opacity);
  // What the key cap reads: a symbol above the key's name (the Mac's ⌥ over "option"), or the
  // name alone when there is no symbol.
  void setKey(const QString& symbol, const QString& name);

  bool animating() const { return ticker_.isActive(); }
  quint64 paintCount() const { return paints_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void tick();
  void paintPicture(QPainter& painter, double seconds) const;

  std::function<double()> clock_;
  QTimer ticker_;
  double opacity_ = 1;
  QString keySymbol_ = QStringLiteral("\u2325");
  QString keyName_ = QStringLiteral("option");
  quint64 paints_ = 0;
  // What the last frame showed, to skip repaints while nothing moves.
  QByteArray lastPicture_;
};

}  // namespace kestrelle
