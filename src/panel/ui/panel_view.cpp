// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "panel/ui/panel_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "dock/dock_spacers.h"
#include "gui/rgba_color.h"
#include "panel/menu_cells.h"
#include "panel/panel_texts.h"
#include "panel/ui/menu_row_view.h"
#include "panel/ui/style_preview.h"
#include "panel/ui/symbols.h"
#include "settings/line_settings.h"

namespace kestrelle {
namespace {

// Builds the settings panel once, then keeps it in step with the DockModel. The constructor lays
// out the parts in one column and wires the controls to the model, Quit aside; a click asks the
// model to act, and the panel follows what the model then reports. New line settings arrive in
// settingsChanged, which rebuilds the swatch rows; the other signals arrive in modelChanged, which
// re-reads texts, visibility and enabled states. settingsChanged ends by calling modelChanged, so
// one call to it brings both up to date.
QLabel* wrappingText(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

// Dims the widget's text through a palette of its own. setAlphaF replaces the alpha rather than
// multiplying it, so a second call dims no further.
void secondary(QWidget* w) {
  QPalette pal = w->palette();
  QColor c = pal.color(QPalette::WindowText);
  c.setAlphaF(0.6f);
  pal.setColor(QPalette::WindowText, c);
  w->setPalette(pal);
}

}  // namespace

// The model is kept by reference and used by the handlers below, so it has to outlive the panel.
PanelView::PanelView(DockModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setFixedWidth(380);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(14);
  // The layout holds the panel at its size hint, so when modelChanged shows or hides a part the
  // panel grows or shrinks without a resize call.
  column->setSizeConstraint(QLayout::SetFixedSize);

  auto* header = new QHBoxLayout();
  auto* title = new QLabel(tr("Kestrelle"), this);
  QFont headline = title->font();
  headline.setBold(true);
  title->setFont(headline);
  count_ = new QLabel(this);
  secondary(count_);
  help_ = new QToolButton(this);
  help_->setIcon(Symbols::icon(Symbols::Kind::QuestionCircle));
  help_->setAutoRaise(true);
  help_->setToolTip(tr("Getting started"));
  help_->setAccessibleName(tr("Getting started"));
  connect(help_, &QToolButton::clicked, this, [this] { model_.onShowWelcome(); });
  header->addWidget(title);
  header->addStretch();
  header->addWidget(count_);
  header->addWidget(help_);
  column->addLayout(header);
  // Why no line shows for now, where the host can tell (a service of the desktop gone).
  unreadable_ = wrappingText(QString(), this);
  column->addWidget(unreadable_);

  preview_ = new StylePreview(this);
  // 380 less the 16-point margin on either side leaves 348. The panel's width, the margins and
  // this number have to change together.
  preview_->setFixedWidth(380 - 32);
  column->addWidget(preview_);

  auto* rows = new QVBoxLayout();
  rows->setSpacing(2);
  // The rows start without cells; settingsChanged fills them at the end of the constructor and
  // again whenever the settings change. The inset is 0 because the column's margins already pad
  // the row.
  colorRow_ = new MenuRowView({}, 0, MenuRow::defaultCellWidth, this);
  thicknessRow_ = new MenuRowView({}, 0, MenuRow::defaultCellWidth, this);
  heightRow_ = new MenuRowView({}, 0, MenuRow::defaultCellWidth, this);
  // No visible label stands beside the rows, so these names are what tells a screen reader which
  // setting a row holds.
  colorRow_->setAccessibleName(tr("Color"));
  thicknessRow_->setAccessibleName(tr("Thickness"));
  heightRow_->setAccessibleName(tr("Height"));
  rows->addWidget(colorRow_);
  rows->addWidget(thicknessRow_);
  rows->addWidget(heightRow_);
  column->addLayout(rows);

  // What needs access to the Dock sits in one widget, so that modelChanged can show or hide it
  // with a single call.
  trustedPart_ = new QWidget(this);
  auto* trusted = new QVBoxLayout(trustedPart_);
  trusted->setContentsMargins(0, 0, 0, 0);
  trusted->setSpacing(14);
  // Where Option is not heard, editing starts here (and from a shortcut to `kestrelle --edit`).
  // Elsewhere the panel stays as it is: Option is the way in there.
  if (model_.offersEditLines) {
    auto* editRow = new QHBoxLayout();
    // Made only if the model offers editing at construction. Otherwise edit_ stays null, and
    // whoever uses it or editButton() has to check.
    edit_ = new QPushButton(PanelTexts::text(PanelTexts::editLines), trustedPart_);
    connect(edit_, &QPushButton::clicked, this, [this] { model_.onEditLines(); });
    editRow->addWidget(edit_);
    editRow->addStretch();
    trusted->addLayout(editRow);
  }
  auto* sortRow = new QHBoxLayout();
  sort_ = new QPushButton(Symbols::icon(Symbols::Kind::SortGrid), tr("Sort Dock by Category"),
                          trustedPart_);
  sort_->setToolTip(PanelTexts::text(PanelTexts::sortTip));
  connect(sort_, &QPushButton::clicked, this, [this] { model_.onSort(); });
  undo_ = new QPushButton(Symbols::icon(Symbols::Kind::UndoArrow), tr("Undo"), trustedPart_);
  undo_->setToolTip(PanelTexts::text(PanelTexts::undoTip));
  connect(undo_, &QPushButton::clicked, this, [this] { model_.onUndoSort(); });
  // As tall as the sort button beside its symbol, so the two read as one set.
  if (edit_) edit_->setMinimumHeight(sort_->sizeHint().height());
  sortRow->addWidget(sort_);
  sortRow->addWidget(undo_);
  sortRow->addStretch();
  trusted->addLayout(sortRow);
  hint_ = wrappingText(model_.offersEditLines ? model_.words.editHint : model_.words.hint,
                       trustedPart_);
  QFont callout = hint_->font();
  // Nine tenths of the label's own size, so a 13-point font becomes 11.7 points.
  callout.setPointSizeF(callout.pointSizeF() * 0.9);
  hint_->setFont(callout);
  secondary(hint_);
  trusted->addWidget(hint_);
  column->addWidget(trustedPart_);

  untrustedPart_ = new QWidget(this);
  auto* untrusted = new QVBoxLayout(untrustedPart_);
  untrusted->setContentsMargins(0, 0, 0, 0);
  untrusted->setSpacing(8);
  accessNote_ = wrappingText(model_.access.needed, untrustedPart_);
  untrusted->addWidget(accessNote_);
  access_ = new QPushButton(model_.words.accessButton, untrustedPart_);
  connect(access_, &QPushButton::clicked, this, [this] { model_.onOpenAccessibility(); });
  auto* accessRow = new QHBoxLayout();
  accessRow->addWidget(access_);
  accessRow->addStretch();
  untrusted->addLayout(accessRow);
  column->addWidget(untrustedPart_);

  // No Dock to draw on, and so nothing to grant: the way to one instead.
  noDockPart_ = new QWidget(this);
  auto* noDock = new QVBoxLayout(noDockPart_);
  noDock->setContentsMargins(0, 0, 0, 0);
  noDock->setSpacing(8);
  noDock->addWidget(wrappingText(PanelTexts::text(PanelTexts::noDock), noDockPart_));
  QLabel* start = wrappingText(PanelTexts::text(PanelTexts::startDock), noDockPart_);
  secondary(start);
  noDock->addWidget(start);
  column->addWidget(noDockPart_);

  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  column->addWidget(divider);

  auto* footer = new QHBoxLayout();
  login_ = new QCheckBox(tr("Open at Login"), this);
  // The switch's own outcome decides the tick: the model reports it once the switch is done.
  connect(login_, &QCheckBox::clicked, this, [this] {
    model_.onToggleLogin();
    // Qt has already flipped the box when clicked arrives, so this sets it back to the state the
    // model holds. If that changes later, openAtLoginChanged corrects the tick through
    // modelChanged. setChecked does not emit clicked, so the handler does not call itself.
    login_->setChecked(model_.openAtLogin());
  });
  removeAll_ = new QPushButton(tr("Remove All Lines"), this);
  connect(removeAll_, &QPushButton::clicked, this, [this] { model_.removeAll(); });
  quit_ = new QPushButton(tr("Quit"), this);
  connect(quit_, &QPushButton::clicked, qApp, &QApplication::quit);
  footer->addWidget(login_);
  footer->addStretch();
  footer->addWidget(removeAll_);
  footer->addWidget(quit_);
  column->addLayout(footer);

  // One slot serves all these signals, because modelChanged reads the state afresh instead of
  // relying on which signal came. It may therefore run several times for one event, and must stay
  // harmless to repeat.
  connect(&model_, &DockModel::lineCountChanged, this, &PanelView::modelChanged);
  connect(&model_, &DockModel::trustedChanged, this, &PanelView::modelChanged);
  connect(&model_, &DockModel::openAtLoginChanged, this, &PanelView::modelChanged);
  connect(&model_, &DockModel::iconSizeChanged, this, &PanelView::modelChanged);
  connect(&model_, &DockModel::canUndoSortChanged, this, &PanelView::modelChanged);
  connect(&model_, &DockModel::unreadableReasonChanged, this, &PanelView::modelChanged);
  connect(&model_, &DockModel::dockChanged, this, &PanelView::modelChanged);
  // Settings written by anyone, this panel, the colour dialog or another process, come back
  // through the model at the controller's next refresh.
  connect(&model_, &DockModel::lineSettingsChanged, this, &PanelView::settingsChanged);

  // Has to come last: it fills the empty rows and, through modelChanged, sets texts and visibility
  // on widgets that must all exist by then.
  settingsChanged();
}

// Replaces the cells of all three rows, so that each row is built from the current value, whoever
// wrote it.
void PanelView::settingsChanged() {
  const LineLook& settings = model_.lineSettings();
  // The actions capture only the panel, not the settings reference, so they stay valid after this
  // method returns. The rows are the panel's children and do not outlive it.
  colorRow_->setCells(MenuRow::colorCells(
      settings.colorHex, [this](const QString& hex) { model_.chooseColor(hex); },
      [this] { model_.onCustomDefaultColor(); }));
  thicknessRow_->setCells(
      MenuRow::thicknessCells(settings.thickness, [this](double t) { model_.chooseThickness(t); }));
  heightRow_->setCells(
      MenuRow::heightCells(settings.height, [this](double h) { model_.chooseHeight(h); }));
  // The preview draws from the same settings, so it has to be refreshed along with the rows.
  modelChanged();
}

void PanelView::modelChanged() {
  const bool found = model_.dockFound();
  // Without a Dock a count would mean nothing, so a fixed text takes its place.
  count_->setText(found ? PanelTexts::lineCount(model_.lineCount())
                        : PanelTexts::text(PanelTexts::noDockCount));
  unreadable_->setText(model_.unreadableReason());
  // Hidden when there is no reason to give, since an empty label would still take up the column's
  // spacing.
  unreadable_->setVisible(!model_.unreadableReason().isEmpty());
  const LineLook& settings = model_.lineSettings();
  const double iconSize = model_.iconSize();
  // Whether the lines need extra space depends on both thickness and icon size, so it is worked
  // out again here. set() returns early when nothing differs, which keeps the frequent calls
  // cheap.
  preview_->set(settings, DockSpacers::needsSpace(settings.thickness, iconSize), iconSize);
  // The three conditions exclude one another: with a Dock, trust picks one of the first two parts;
  // without one, only the third shows, whatever trusted() says.
  trustedPart_->setVisible(found && model_.trusted());
  untrustedPart_->setVisible(found && !model_.trusted());
  noDockPart_->setVisible(!found);
  if (accessNote_->text() != model_.access.needed) accessNote_->setText(model_.access.needed);
  // A Dock that comes or goes brings its own words.
  const QString& hint = model_.offersEditLines ? model_.words.editHint : model_.words.hint;
  if (hint_->text() != hint) hint_->setText(hint);
  if (access_->text() != model_.words.accessButton) access_->setText(model_.words.accessButton);
  // The button lives inside trustedPart_, so it appears only when that part is shown too.
  undo_->setVisible(model_.canUndoSort());
  // This emits no clicked signal, so a refresh never reaches onToggleLogin. A handler on toggled
  // would switch the login setting from here.
  login_->setChecked(model_.openAtLogin());
  removeAll_->setEnabled(model_.lineCount() > 0);
}

}  // namespace kestrelle
