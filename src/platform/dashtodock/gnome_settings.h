// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QObject>
#include <QStringList>

typedef struct _GSettings GSettings;
typedef void* gpointer;

namespace kestrelle::DashToDock {

inline constexpr char kExtensionUuid[] = "dash-to-dock@micxgx.gmail.com";

// The GNOME settings the Dash-to-Dock host reads: the shell's favourites (the dock's order) and
// enabled extensions, Dash-to-Dock's own settings (any change may move its buttons), and the
// desktop's accessibility switch. A schema that is not installed reads as empty and never
// changes; changed() follows a change of any key of these.
class GnomeSettings : public QObject {
  Q_OBJECT
 public:
  explicit GnomeSettings(QObject* parent = nullptr);
  ~GnomeSettings() override;
  GnomeSettings(const GnomeSettings&) = delete;
  GnomeSettings& operator=(const GnomeSettings&) = delete;

  // org.gnome.shell favorite-apps: desktop ids in the dock's order.
  QStringList favoriteApps() const;
  // Dash-to-Dock among the shell's enabled extensions, and user extensions not turned off.
  bool dashToDockEnabled() const;
  // org.gnome.desktop.interface toolkit-accessibility: whether the shell puts its tree on the
  // accessibility bus.
  bool accessibilityOn() const;
  // Dash-to-Dock slides its dock away at times: not fixed, and auto-hide or intellihide on.
  bool dockMayHide() const;
  // Dash-to-Dock's dash-max-icon-size in points (it draws smaller icons when they do not fit);
  // 0 when not known.
  int dockIconSize() const;

 signals:
  void changed();

 private:
  static void onChanged(GSettings*, const char*, gpointer self);

  GSettings* shell_ = nullptr;
  GSettings* dock_ = nullptr;
  GSettings* interface_ = nullptr;
};

}  // namespace kestrelle::DashToDock
