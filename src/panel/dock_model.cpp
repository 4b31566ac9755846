// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "panel/dock_model.h"

#include <QStringList>

#include "settings/line_set.h"
#include "settings/line_settings.h"
#include "settings/prefs_store.h"

namespace kestrelle {

// Publishes the state the panel views read and turns their choices into stored preferences. The
// setters store a value and then emit, so a slot that reads the model back sees the new value. The
// choose methods and removeAll() go the other way: they write to the settings and leave the
// model's own fields untouched.
void DockModel::setLineCount(int value) {
  lineCount_ = value;
  emit lineCountChanged(value);
}

void DockModel::setTrusted(bool value) {
  trusted_ = value;
  emit trustedChanged(value);
}

void DockModel::setOpenAtLogin(bool value) {
  openAtLogin_ = value;
  emit openAtLoginChanged(value);
}

void DockModel::setIconSize(double value) {
  iconSize_ = value;
  emit iconSizeChanged(value);
}

void DockModel::setCanUndoSort(bool value) {
  canUndoSort_ = value;
  emit canUndoSortChanged(value);
}

void DockModel::setUnreadableReason(const QString& value) {
  unreadableReason_ = value;
  emit unreadableReasonChanged(value);
}

void DockModel::setLineSettings(const LineLook& value) {
  lineSettings_ = value;
  emit lineSettingsChanged();
}

// All three parts are in place before the single signal, so a slot never sees one Dock's access
// texts beside another's words.
void DockModel::setDock(bool found, const Welcome::AccessTexts& texts, const HostWords& hostWords) {
  dockFound_ = found;
  access = texts;
  words = hostWords;
  emit dockChanged();
}

// The text is stored as given, with no check that it is a colour. lineSettings() keeps the old
// look until setLineSettings() is called.
void DockModel::chooseColor(const QString& hex) {
  Preferences::standard().setObject(QString::fromLatin1(LineSettings::colorKey), hex);
}

void DockModel::chooseThickness(double thickness) {
  Preferences::standard().setObject(QString::fromLatin1(LineSettings::thicknessKey), thickness);
}

void DockModel::chooseHeight(double height) {
  Preferences::standard().setObject(QString::fromLatin1(LineSettings::heightKey), height);
}

void DockModel::removeAll() {
  // Both values are written even when already empty, so a refresh always follows.
  LineStyles::save({});
  LineSet::write({});
}

}  // namespace kestrelle
