// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The grouped window list's settings file, ~/.config/cinnamon/spices/
// grouped-window-list@cinnamon.org/<instance>.json, in which the applet saves its pinned apps
// ("pinned-apps": {"value": [ids]}) on every change. The sort reads the list from here: a local
// file read has no round trip and cannot hang, and the write goes through the shell, which takes
// it only while its list is still the one read here (cinnamon_eval_write.h). A file that is
// damaged, huge or not a file refuses the sort before anything is written: the shell would
// replace it with its own copy on the first save, and the user's file is not Kestrelle's to lose.
namespace kestrelle::Cinnamon::PinnedFile {

// The applet's settings folder under the config folder ($XDG_CONFIG_HOME or ~/.config).
QString folder();
QString path(const QString& instance);

struct Read {
  std::optional<QStringList> ids;  // absent when the file did not read as the applet's
  QString problem;                 // then why, as the end of a sentence starting with the path
};

// The pinned apps in a file's content: an object whose "pinned-apps" is an object whose "value"
// is an array of desktop ids (PinnedWrite::isDesktopId); anything else is a problem.
Read parse(const QByteArray& content);
// The same from the file, which must be a regular file of at most a mebibyte.
Read read(const QString& path);

// The instance of the grouped window list the sort takes, from Cinnamon's "enabled-applets"
// ("panel1:left:2:grouped-window-list@cinnamon.org:2"): the first on the panel of the lowest
// number, left to right. Absent when no entry names one.
std::optional<QString> listInstance(const QStringList& enabledApplets);

}  // namespace kestrelle::Cinnamon::PinnedFile
