// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QTextDocument>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

#include "panel/welcome_rules.h"

class QLabel;

namespace kestrelle {

// The round badge of a step: a check mark on green when done, the number on the accent colour
// when it is the step to do now, the number on a faint grey otherwise. A change of state
// cross-fades while the window is on screen.
class StepBadge : public QWidget {
  Q_OBJECT
 public:
  enum class State { Idle, Active, Done };

  explicit StepBadge(int number, QWidget* parent = nullptr);
  void setState(State state);
  State state() const { return state_; }
  void setOpacity(double opacity);
  // The fill the badge settles on in its current state.
  QColor fill() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fillOf(State state) const;
  void paintFace(QPainter& painter, State state, double opacity) const;

  int number_;
  State state_ = State::Idle;
  State previous_ = State::Idle;
  double opacity_ = 1;
  QVariantAnimation fade_;
};

// Wrapping text in the secondary colour, with room for the menu-bar icon inside a sentence.
class DetailText : public QWidget {
  Q_OBJECT
 public:
  explicit DetailText(QWidget* parent = nullptr);
  // `symbolAt` is where the icon stands in the text, or -1 for none.
  void setText(const QString& text, qsizetype symbolAt = -1);
  QString text() const { return text_; }
  qsizetype symbolAt() const { return symbolAt_; }
  void setOpacity(double opacity);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void rebuild();

  QString text_;
  qsizetype symbolAt_ = -1;
  double opacity_ = 1;
  mutable QTextDocument document_;
};

// One numbered step: the badge beside a column of title, detail and the step's own controls.
// A step that is neither done nor next is drawn at half strength.
class WelcomeStep : public QWidget {
  Q_OBJECT
 public:
  // `dimContent` sets the opacity of `content`; without one the content fades as a whole.
  WelcomeStep(int number, QWidget* content, std::function<void(double)> dimContent = {},
              QWidget* parent = nullptr);

  void apply(const Welcome::Step& step);

  StepBadge* badge() const { return badge_; }
  QLabel* title() const { return title_; }
  DetailText* detail() const { return detail_; }
  QWidget* content() const { return content_; }
  double opacity() const { return opacity_; }

 private:
  void setOpacity(double opacity);

  StepBadge* badge_;
  QLabel* title_;
  DetailText* detail_;
  QWidget* content_;
  std::function<void(double)> dimContent_;
  double opacity_ = 1;
};

}  // namespace kestrelle
