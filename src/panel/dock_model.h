// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QObject>
#include <functional>

#include "dock/dock_item.h"
#include "panel/welcome_rules.h"
#include "settings/line_look.h"

namespace kestrelle {

// The state shared by the controller and the panel views. The controller writes the published
// values (only when they change, so observers hear of changes only); the views read them and
// reach the controller through the callbacks, which do nothing until the shell installs them.
class DockModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(int lineCount READ lineCount WRITE setLineCount NOTIFY lineCountChanged)
  Q_PROPERTY(bool trusted READ trusted WRITE setTrusted NOTIFY trustedChanged)
  Q_PROPERTY(bool openAtLogin READ openAtLogin WRITE setOpenAtLogin NOTIFY openAtLoginChanged)
  Q_PROPERTY(double iconSize READ iconSize WRITE setIconSize NOTIFY iconSizeChanged)
  Q_PROPERTY(bool canUndoSort READ canUndoSort WRITE setCanUndoSort NOTIFY canUndoSortChanged)
  Q_PROPERTY(QString unreadableReason READ unreadableReason WRITE setUnreadableReason NOTIFY
                 unreadableReasonChanged)
  Q_PROPERTY(bool dockFound READ dockFound NOTIFY dockChanged)

 public:
  explicit DockModel(QObject* parent = nullptr) : QObject(parent) {}

  int lineCount() const { return lineCount_; }
  bool trusted() const { return trusted_; }
  bool openAtLogin() const { return openAtLogin_; }
  double iconSize() const { return iconSize_; }
  bool canUndoSort() const { return canUndoSort_; }
  // Why the Dock cannot be read just now (its host's words); empty while nothing stands in the way.
  const QString& unreadableReason() const { return unreadableReason_; }
  const LineLook& lineSettings() const { return lineSettings_; }
  // Whether a supported Dock runs; while none does, nothing is read and nothing is asked for.
  bool dockFound() const { return dockFound_; }

  // Every assignment notifies, changed or not: whether to assign is the writer's decision.
  void setLineCount(int value);
  void setTrusted(bool value);
  void setOpenAtLogin(bool value);
  void setIconSize(double value);
  void setCanUndoSort(bool value);
  void setUnreadableReason(const QString& value);
  void setLineSettings(const LineLook& value);
  // The Dock drawn on changed (another came, or none runs): whether there is one, and how its
  // access is asked for.
  void setDock(bool found, const Welcome::AccessTexts& access, const HostWords& words);

  // The panel's global swatches: each writes its setting, and the refresh that the write starts
  // brings the value back through lineSettings.
  void chooseColor(const QString& hex);
  void chooseThickness(double thickness);
  void chooseHeight(double height);

  // How the Dock's access is asked for, as its host words it (setDock changes it).
  Welcome::AccessTexts access;
  // What the panel and the welcome window say of the Dock: its edit key, where Kestrelle's item
  // is, how a line's menu opens.
  HostWords words;
  // Where Option is not heard (an X client under a Wayland compositor), the panel offers its own
  // way into edit mode. Set once, before the panel is first built.
  bool offersEditLines = false;

  std::function<void()> onSort = [] {};
  std::function<void()> onUndoSort = [] {};
  std::function<void()> onToggleLogin = [] {};
  std::function<void()> onOpenAccessibility = [] {};
  std::function<void()> onCustomDefaultColor = [] {};
  std::function<void()> onShowWelcome = [] {};
  std::function<void()> onEditLines = [] {};

  // Clears every line and every line style. The writes' change notification does the rest: the
  // refresh it starts takes the windows and the spacers away.
  void removeAll();

 signals:
  void lineCountChanged(int value);
  void trustedChanged(bool value);
  void openAtLoginChanged(bool value);
  void iconSizeChanged(double value);
  void canUndoSortChanged(bool value);
  void unreadableReasonChanged(const QString& value);
  void lineSettingsChanged();
  void dockChanged();

 private:
  int lineCount_ = 0;
  bool trusted_ = true;
  bool openAtLogin_ = false;
  double iconSize_ = kDefaultIconSize;
  bool canUndoSort_ = false;
  QString unreadableReason_;
  bool dockFound_ = true;
  LineLook lineSettings_ = LineLook::stored();
};

}  // namespace kestrelle
