// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QWidget>
#include <functional>

class QPushButton;
class QScrollArea;

namespace kestrelle {

class DockModel;
class OptionClickDemo;
class WelcomeStep;

// The welcome window's content: a header, the three steps and "Done". The steps follow the
// panel model live; the buttons reach the controller through the model's callbacks.
class WelcomeView : public QWidget {
  Q_OBJECT
 public:
  WelcomeView(DockModel& model, std::function<void()> onDone, QWidget* parent = nullptr);

  WelcomeStep* step(int number) const;
  QPushButton* openSettingsButton() const { return openSettings_; }
  QPushButton* sortButton() const { return sort_; }
  QPushButton* doneButton() const { return done_; }
  OptionClickDemo* demo() const { return demo_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void applyModel();
  void fitHeight();

  DockModel& model_;
  std::function<void()> onDone_;
  WelcomeStep* steps_[3] = {};
  QPushButton* openSettings_ = nullptr;
  QPushButton* sort_ = nullptr;
  QPushButton* done_ = nullptr;
  OptionClickDemo* demo_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* content_ = nullptr;
};

}  // namespace kestrelle
