// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

typedef struct _GSettings GSettings;
typedef void* gpointer;

namespace kestrelle::Cinnamon {

inline constexpr char kWindowListUuid[] = "grouped-window-list@cinnamon.org";

// Cinnamon's panel settings (org.cinnamon) that move or replace a grouped window list: the
// panels, their heights and edges, and the applets on them. changed() follows a change of any of
// these through GSettings' own signal; a schema that is not installed reads as empty and never
// changes.
class PanelSettings : public QObject {
  Q_OBJECT
 public:
  explicit PanelSettings(QObject* parent = nullptr);
  ~PanelSettings() override;
  PanelSettings(const PanelSettings&) = delete;
  PanelSettings& operator=(const PanelSettings&) = delete;

  // org.cinnamon enabled-applets: "panel1:left:2:grouped-window-list@cinnamon.org:2", one an
  // applet.
  QStringList enabledApplets() const;

 signals:
  void changed();

 private:
  static void onChanged(GSettings*, const char* key, gpointer self);

  GSettings* settings_ = nullptr;
};

// The files the grouped window lists among these applets keep their settings in (their pinned
// apps among them), below the user's configuration folder: cinnamon/spices/UUID/INSTANCE.json.
// Entries of another shape, other applets and instance ids that are not plain numbers are left
// out.
QStringList windowListFiles(const QStringList& enabledApplets, const QString& configHome);

}  // namespace kestrelle::Cinnamon
