// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "panel/ui/welcome_view.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include "panel/dock_model.h"
#include "panel/ui/option_click_demo.h"
#include "panel/ui/welcome_paint.h"
#include "panel/ui/welcome_step.h"
#include "panel/welcome_rules.h"

namespace kestrelle {

namespace {

class AppIconView : public QWidget {
 public:
  AppIconView() { setFixedSize(int(Welcome::iconSize), int(Welcome::iconSize)); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    WelcomePaint::appIcon(p, QRectF(rect()));
  }
};

QLabel* label(const QString& text, int pixels, QFont::Weight weight, const QFont& base) {
  auto* l = new QLabel(text);
  QFont f = base;
  f.setPixelSize(pixels);
  f.setWeight(weight);
  l->setFont(f);
  return l;
}

// The filled, accent-coloured button of the one thing to do now.
void makeProminent(QPushButton* button) {
  QPalette pal = button->palette();
  pal.setColor(QPalette::Button, pal.color(QPalette::Highlight));
  pal.setColor(QPalette::ButtonText, pal.color(QPalette::HighlightedText));
  button->setPalette(pal);
}

}  // namespace

WelcomeView::WelcomeView(DockModel& model, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), model_(model), onDone_(std::move(onDone)) {
  // The Mac's body text is 13 points; everything here is sized in points like it.
  QFont body = font();
  body.setPixelSize(13);
  setFont(body);

  // The content in a scroll area that scrolls only where the screen is too short for it.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea;
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  content_ = new QWidget;
  scroll_->setWidget(content_);
  scroll_->viewport()->setAutoFillBackground(false);
  content_->setAutoFillBackground(false);
  outer->addWidget(scroll_);

  auto* column = new QVBoxLayout(content_);
  const int pad = int(Welcome::padding);
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(int(Welcome::rowSpacing));

  auto* header = new QHBoxLayout;
  header->setSpacing(int(Welcome::headerSpacing));
  header->addWidget(new AppIconView, 0, Qt::AlignVCenter);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  titles->addWidget(label(Welcome::text(Welcome::title), 17, QFont::Bold, body));
  QLabel* subtitle = label(Welcome::text(Welcome::subtitle), 13, QFont::Normal, body);
  QPalette secondary = subtitle->palette();
  secondary.setColor(QPalette::WindowText, WelcomePaint::secondary(secondary));
  subtitle->setPalette(secondary);
  titles->addWidget(subtitle);
  header->addLayout(titles, 1);
  header->setAlignment(titles, Qt::AlignVCenter);
  column->addLayout(header);

  // Step 1: the way into the privacy settings, while access is missing.
  openSettings_ = new QPushButton(model_.words.openSettings);
  makeProminent(openSettings_);
  connect(openSettings_, &QPushButton::clicked, this, [this] { model_.onOpenAccessibility(); });
  steps_[0] = new WelcomeStep(1, openSettings_);

  // Step 2: the demonstration, and sorting as the other way to a first line.
  auto* demoAndSort = new QWidget;
  auto* demoColumn = new QVBoxLayout(demoAndSort);
  demoColumn->setContentsMargins(0, 0, 0, 0);
  demoColumn->setSpacing(int(Welcome::contentSpacing));
  demo_ = new OptionClickDemo;
  demo_->setKey(model_.words.keySymbol, model_.words.keyName);
  demoColumn->addWidget(demo_, 0, Qt::AlignLeft);
  sort_ = new QPushButton(Welcome::text(Welcome::sortButton));
  sort_->setIcon(WelcomePaint::sortIcon(sort_->palette()));
  sort_->setToolTip(model_.words.sortTooltip);
  connect(sort_, &QPushButton::clicked, this, [this] { model_.onSort(); });
  demoColumn->addWidget(sort_, 0, Qt::AlignLeft);
  auto* sortFade = new QGraphicsOpacityEffect(sort_);
  sortFade->setEnabled(false);
  sort_->setGraphicsEffect(sortFade);
  steps_[1] = new WelcomeStep(2, demoAndSort, [this, sortFade](double opacity) {
    demo_->setOpacity(opacity);
    sortFade->setOpacity(opacity);
    sortFade->setEnabled(opacity < 1);
  });

  steps_[2] = new WelcomeStep(3, nullptr);
  for (WelcomeStep* s : steps_) column->addWidget(s);

  auto* footer = new QHBoxLayout;
  footer->addStretch(1);
  done_ = new QPushButton(Welcome::text(Welcome::doneButton));
  // Drawn as the default button; Return reaches it through keyPressEvent from anywhere.
  done_->setDefault(true);
  connect(done_, &QPushButton::clicked, this, [this] {
    if (onDone_) onDone_();
  });
  footer->addWidget(done_);
  column->addLayout(footer);

  connect(&model_, &DockModel::trustedChanged, this, &WelcomeView::applyModel);
  connect(&model_, &DockModel::lineCountChanged, this, &WelcomeView::applyModel);
  connect(&model_, &DockModel::dockChanged, this, &WelcomeView::applyModel);
  applyModel();
}

WelcomeStep* WelcomeView::step(int number) const {
  return number >= 1 && number <= 3 ? steps_[number - 1] : nullptr;
}

void WelcomeView::applyModel() {
  const bool found = model_.dockFound();
  const bool trusted = model_.trusted();
  const auto steps = found
                         ? Welcome::steps(trusted, model_.lineCount(), model_.access, model_.words)
                         : Welcome::stepsWithoutDock(model_.lineCount(), model_.words);
  for (int i = 0; i < 3; ++i) steps_[i]->apply(steps[i]);
  // A Dock that comes or goes brings its own words.
  openSettings_->setText(model_.words.openSettings);
  demo_->setKey(model_.words.keySymbol, model_.words.keyName);
  sort_->setToolTip(model_.words.sortTooltip);
  openSettings_->setVisible(steps[0].content == Welcome::Content::OpenSettings);
  sort_->setEnabled(found && Welcome::sortEnabled(trusted));
  fitHeight();
}

void WelcomeView::fitHeight() {
  // 460 points wide and exactly as tall as the content needs at that width, unless the screen is
  // shorter (Welcome::fitWindow). The steps' layouts
  // would hear of their new texts and hidden buttons only on the event loop's next pass; the
  // window's size must be right now, before it is centred or shown.
  for (WelcomeStep* s : steps_) {
    s->layout()->invalidate();
    s->layout()->activate();
    s->updateGeometry();
  }
  QLayout* column = content_->layout();
  column->invalidate();
  const int width = int(Welcome::width);
  const int contentHeight = column->totalHeightForWidth(width);
  const QScreen* screen = QGuiApplication::primaryScreen();
  const Welcome::WindowFit fit =
      Welcome::fitWindow(contentHeight, screen ? screen->availableGeometry().height() : 0);
  scroll_->setVerticalScrollBarPolicy(fit.scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  const int bar = fit.scrolls ? scroll_->verticalScrollBar()->sizeHint().width() : 0;
  setFixedWidth(width + bar);
  setMinimumHeight(fit.minimumHeight);
  setMaximumHeight(fit.maximumHeight);
  resize(width + bar, fit.height);
}

void WelcomeView::keyPressEvent(QKeyEvent* event) {
  // Return is the default button's wherever the focus is, as in any window with one.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    done_->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace kestrelle
