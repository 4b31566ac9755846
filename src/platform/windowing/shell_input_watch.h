// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QPoint>
#include <functional>
#include <vector>

namespace kestrelle::windowing {

// Tells when a compositing window manager that draws its own chrome (GNOME Shell's mutter on
// X11) changes where that chrome takes the pointer. Mutter gives the input shape of the composite
// overlay window the shell's chrome region: the top bar, open menus and banners, and a dock drawn
// by the shell while it is shown. A dock sliding in or out changes it, with no other event an X
// client or the accessibility bus could hear.
//
// The overlay window is found where the chrome takes the pointer: the root's child at a point of
// the chrome that the root's list of children leaves out (the X server hides the overlay window
// there). Asking the server for the overlay window instead would take a reference to it, which
// keeps it mapped over the screen should the window manager go away first. Nothing is found on
// XWayland (no overlay window there), with no compositor, or while no point given lies in the
// chrome (a fullscreen window hides the top bar). One implementation per window system
// (shell_input_watch_x11.cpp); on Qt's offscreen platform it never watches.
class ShellInputWatch : public QAbstractNativeEventFilter {
 public:
  // `onChange` is told at every change of the chrome's input shape, and once when the window
  // watched goes away (the window manager restarted): watching() is false then.
  explicit ShellInputWatch(std::function<void()> onChange);
  ~ShellInputWatch() override;
  ShellInputWatch(const ShellInputWatch&) = delete;
  ShellInputWatch& operator=(const ShellInputWatch&) = delete;

  // Looks for the overlay window at these points (in root coordinates; the top centre of the
  // screen is tried after them) unless it is watched already: true while it is. A few round trips
  // to the X server when not watching, none when it is.
  bool watch(const std::vector<QPoint>& chromePoints);
  bool watching() const { return window_ != 0; }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  std::function<void()> onChange_;
  bool installed_ = false;
  quint32 root_ = 0;
  quint32 window_ = 0;
  // The first event number of the Shape extension, 0 when the server has none.
  quint8 shapeEvent_ = 0;
};

}  // namespace kestrelle::windowing
