// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QObject>
#include <QString>

using GSettings = struct _GSettings;

namespace kestrelle::DashToDock {

// GNOME's switch for the accessibility bus, org.gnome.desktop.interface "toolkit-accessibility",
// which the access prompt offers to turn on; nothing here turns it off. GNOME Shell 43 puts its
// tree on the bus whichever way the switch stands, once the bus runs (checked with the switch
// off and org.a11y.Status IsEnabled false: the dock's buttons were there); the switch is what
// GNOME's own settings call accessibility and what the toolkits of other apps follow, so whether
// the Dock can be read is told by the bus answering, not by this. Without the schema it reads as
// off and cannot be turned on, instead of GIO aborting the process.
class GnomeAccess : public QObject {
  Q_OBJECT
 public:
  // `schemaDir`, when given, is a folder of compiled schemas to look in instead of the system's.
  explicit GnomeAccess(const QString& schemaDir = {}, QObject* parent = nullptr);
  ~GnomeAccess() override;

  // Whether the setting exists here at all (a GNOME desktop).
  bool available() const { return settings_ != nullptr; }
  bool isOn() const;
  // Turns it on and waits until it is stored; false when it could not be (no schema, locked).
  bool turnOn();

 signals:
  // The setting changed, here or in another program (GNOME's Settings, gsettings).
  void changed(bool on);

 private:
  static void onChanged(GSettings* settings, const char* key, void* self);
  GSettings* settings_ = nullptr;
  unsigned long handler_ = 0;
};

}  // namespace kestrelle::DashToDock
