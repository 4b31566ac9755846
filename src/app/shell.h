// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "app/controller_services.h"

class QColor;
class QColorDialog;
class QMenu;
class QWidget;

namespace kestrelle {

class DockModel;
class PanelView;
class Popover;
class StatusItem;
class DockAccess;
class DockHost;
class TrustPrompt;

// What the shared colour dialog edits: one line's colour, or the global line colour.
struct ColorTarget {
  enum class Kind { Line, DefaultColor };
  Kind kind = Kind::DefaultColor;
  QString key;  // the line's item key, for Line
  static ColorTarget line(const QString& key) { return {Kind::Line, key}; }
  static ColorTarget defaultColor() { return {Kind::DefaultColor, {}}; }
  bool operator==(const ColorTarget&) const = default;
};

// The windows a user opens: the status item with its popover and settings panel, the welcome
// window, the accessibility prompt, the alert of a failed switch, the line menu and the shared
// colour dialog. Every choice is written to the settings store; the store's change notification
// brings the overlay up to date (`settingsWritten` makes sure of it where the notification is not
// heard), and `refreshWanted` asks for it where no write happens.
class Shell : public QObject {
  Q_OBJECT
 public:
  Shell(DockModel& model, DockHost& host, const ControllerServices& services,
        QObject* parent = nullptr);
  ~Shell() override;

  // Creates the status item.
  void install();
  // Another Dock is drawn on: its access is asked for its own way.
  void setHost(DockHost& host);
  // Given to the program at login besides its path (an explicit --dock).
  QStringList loginArguments;
  // Asked first on a click on the status item: true when the click was taken for something else
  // than the panel (ending edit mode held on without Option).
  std::function<bool()> takeStatusClick;

  void togglePanel();
  void showPanel();
  void closePopover();
  // A press anywhere on the desktop: closes the popover unless it landed on a spared window.
  void clickedAnywhere();

  void openAccessibility();
  void toggleOpenAtLogin();
  // Something the user asked for could not be done: why, and what it means.
  void alert(const QString& message, const QString& detail);

  void showWelcome();
  // Access granted in the settings: the welcome window comes back to the user.
  void bringWelcomeToFront();

  // The line's context menu, built afresh for every right-click; it deletes itself once closed.
  // None without a key.
  QMenu* lineMenu(const std::optional<QString>& key);
  void popUpLineMenu(const QString& key, const QPoint& globalPos);
  // "Remove Line": the item carries the line's key.
  void removeLineFromMenu(const QVariant& represented);

  // The shared colour dialog, on a line or on the global colour; every change it reports is
  // written at once.
  void showCustomColor(const ColorTarget& target);
  void customColorChanged(const QColor& color);

  StatusItem* statusItem() const { return statusItem_.get(); }
  Popover* popover() const { return popover_.get(); }
  PanelView* panel() const { return panel_; }
  QWidget* welcomeWindow() const { return welcomeWindow_.get(); }
  const std::optional<ColorTarget>& colorTarget() const { return colorTarget_; }
  QColorDialog* colorDialog() const { return colorDialog_; }

 signals:
  void refreshWanted();
  // A choice was written to the settings store.
  void settingsWritten();
  // A line menu is about to take the pointer.
  void lineMenuOpening();

 private:
  bool isTrusted() const;
  bool openUrl(const QUrl& url);
  // Writes one field of one line's style, unless the line is gone.
  template <typename Edit>
  void chooseStyle(const QString& key, Edit&& edit);

  DockModel& model_;
  // Read from the host when it is taken: its grant, if it asks one, and whether it is a Dock.
  DockAccess* access_;
  bool isDock_;
  const ControllerServices& services_;
  std::unique_ptr<StatusItem> statusItem_;
  std::unique_ptr<Popover> popover_;
  PanelView* panel_ = nullptr;
  std::unique_ptr<TrustPrompt> trustPrompt_;
  std::optional<ColorTarget> colorTarget_;
  QColorDialog* colorDialog_ = nullptr;
  std::unique_ptr<QWidget> welcomeWindow_;
};

}  // namespace kestrelle
