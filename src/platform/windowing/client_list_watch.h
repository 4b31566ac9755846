// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <functional>

namespace kestrelle::windowing {

// Tells when the window manager's list of client windows (the root's _NET_CLIENT_LIST) changes: a
// window opened or closed (the list written again as it was tells nothing), as a panel's window
// list shows and drops a running app's button. One implementation per window system
// (client_list_watch_x11.cpp); on Qt's offscreen platform it never tells.
class ClientListWatch : public QAbstractNativeEventFilter {
 public:
  explicit ClientListWatch(std::function<void()> onChange);
  ~ClientListWatch() override;
  ClientListWatch(const ClientListWatch&) = delete;
  ClientListWatch& operator=(const ClientListWatch&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  // The list as the server has it now: one round trip.
  QByteArray clients() const;

  std::function<void()> onChange_;
  QByteArray last_;
  bool installed_ = false;
  quint32 root_ = 0;
  quint32 atom_ = 0;
};

}  // namespace kestrelle::windowing
