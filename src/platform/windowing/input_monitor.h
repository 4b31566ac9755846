// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QSet>
#include <functional>

// The two modifier-key monitors. The global one hears modifier keys pressed and released anywhere
// on the desktop, the local one the key events of our own windows. Both only say that something
// changed; the caller reads the modifier state from the window system. One implementation per
// window system (input_monitor_x11.cpp).
namespace kestrelle::windowing {

class InputMonitor : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT
 public:
  explicit InputMonitor(std::function<void()> onChange, QObject* parent = nullptr);
  ~InputMonitor() override;

  // False when the window system offers no global key events: edit mode then follows our own
  // windows' keys and the modifier state read at each refresh.
  bool global() const { return opcode_ != 0; }
  // Whether the modifier keys are heard wherever the user holds them: not by an X client under a
  // Wayland compositor, which hears no key while a Wayland window has the focus.
  static bool hearsOptionEverywhere();

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  // Also hears every mouse-button press anywhere on the desktop, while set: the popover closes on
  // a click elsewhere. (One selection carries both, as a second one on the root window would
  // replace the first.)
  void setOnButtonPress(std::function<void()> onPress) { onPress_ = std::move(onPress); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void readModifierKeys();

  std::function<void()> onChange_;
  std::function<void()> onPress_;
  quint8 opcode_ = 0;
  QSet<quint32> modifierKeys_;
};

}  // namespace kestrelle::windowing
