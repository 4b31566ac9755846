// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QWidget>

#include "panel/dock_model.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace kestrelle {

class MenuRowView;
class StylePreview;

// The settings panel: the line count, a live preview, swatch rows for the global colour,
// thickness and height, sorting and its undo (or the way to grant access), open at login,
// removing every line and quitting. It shows the model and acts through it.
class PanelView : public QWidget {
  Q_OBJECT
 public:
  explicit PanelView(DockModel& model, QWidget* parent = nullptr);

  // For tests: the parts a user meets.
  QLabel* lineCountLabel() const { return count_; }
  QLabel* unreadableLabel() const { return unreadable_; }
  StylePreview* preview() const { return preview_; }
  MenuRowView* colorRow() const { return colorRow_; }
  MenuRowView* thicknessRow() const { return thicknessRow_; }
  MenuRowView* heightRow() const { return heightRow_; }
  QPushButton* editButton() const { return edit_; }
  QLabel* hintLabel() const { return hint_; }
  QPushButton* sortButton() const { return sort_; }
  QPushButton* undoButton() const { return undo_; }
  QPushButton* accessButton() const { return access_; }
  QLabel* accessNote() const { return accessNote_; }
  // What shows while no supported Dock runs: which Docks Kestrelle draws on and how to start one.
  QWidget* noDockPart() const { return noDockPart_; }
  QCheckBox* openAtLoginBox() const { return login_; }
  QPushButton* removeAllButton() const { return removeAll_; }
  QPushButton* quitButton() const { return quit_; }

 private:
  void modelChanged();
  void settingsChanged();
  DockModel& model_;
  QLabel* count_;
  QToolButton* help_;
  QLabel* unreadable_;
  StylePreview* preview_;
  MenuRowView* colorRow_;
  MenuRowView* thicknessRow_;
  MenuRowView* heightRow_;
  QWidget* trustedPart_;
  QWidget* untrustedPart_;
  QWidget* noDockPart_;
  QLabel* accessNote_;
  QPushButton* edit_ = nullptr;
  QLabel* hint_;
  QPushButton* sort_;
  QPushButton* undo_;
  QPushButton* access_;
  QCheckBox* login_;
  QPushButton* removeAll_;
  QPushButton* quit_;
};

}  // namespace kestrelle
