// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
// The line menu: "Remove Line", the three swatch rows and "Open Kestrelle…", and the shared
// colour dialog behind "Other color…".
#include <QColorDialog>
#include <QMenu>
#include <QPointer>
#include <QWidgetAction>

#include "app/accessible_menus.h"
#include "app/shell.h"
#include "gui/rgba_color.h"
#include "panel/menu_cells.h"
#include "panel/ui/menu_row_view.h"
#include "settings/line_look.h"
#include "settings/line_set.h"
#include "settings/line_settings.h"
#include "settings/prefs_store.h"

namespace kestrelle {
namespace {

void addRow(QMenu* menu, const QString& name, std::vector<Cell> cells) {
  auto* action = new QWidgetAction(menu);
  auto* row = new MenuRowView(std::move(cells));
  row->setAccessibleName(name);
  action->setText(name);
  action->setDefaultWidget(row);
  menu->addAction(action);
}

}  // namespace

QMenu* Shell::lineMenu(const std::optional<QString>& key) {
  if (!key) return nullptr;
  const LineStyle* stored = LineStyles::styleFor(*key);
  const LineStyle style = stored ? *stored : LineStyle{};

  auto* menu = new QMenu();
  AccessibleMenus::markMenu(menu);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setWindowTitle(QStringLiteral("kestrelle-menu ") + *key);
  // The title names the window for the tests and the window list; a screen reader says this.
  menu->setAccessibleName(tr("Line"));

  QAction* remove = menu->addAction(tr("Remove Line"));
  remove->setData(*key);
  const QPointer<Shell> self(this);
  QObject::connect(remove, &QAction::triggered, this, [self, remove] {
    if (self) self->removeLineFromMenu(remove->data());
  });
  menu->addSeparator();

  const QString lineKey = *key;
  // What the swatches show as chosen: the line's own values as stored, the global ones beneath.
  const LineLook chosen = LineLook::global().chosenWith(style);
  addRow(menu, tr("Color"),
         MenuRow::colorCells(
             chosen.colorHex,
             [self, lineKey](const QString& hex) {
               if (self) self->chooseStyle(lineKey, [&](LineStyle& s) { s.colorHex = hex; });
             },
             [self, lineKey] {
               if (self) self->showCustomColor(ColorTarget::line(lineKey));
             }));
  addRow(menu, tr("Thickness"),
         MenuRow::thicknessCells(chosen.thickness, [self, lineKey](double t) {
           if (self) self->chooseStyle(lineKey, [&](LineStyle& s) { s.thickness = t; });
         }));
  addRow(menu, tr("Height"), MenuRow::heightCells(chosen.height, [self, lineKey](double h) {
           if (self) self->chooseStyle(lineKey, [&](LineStyle& s) { s.height = h; });
         }));
  menu->addSeparator();

  QAction* open = menu->addAction(tr("Open Kestrelle\u2026"));
  QObject::connect(open, &QAction::triggered, this, [self] {
    if (self) self->showPanel();
  });
  return menu;
}

void Shell::popUpLineMenu(const QString& key, const QPoint& globalPos) {
  QMenu* menu = lineMenu(key);
  if (!menu) return;
  emit lineMenuOpening();
  menu->popup(globalPos);
}

template <typename Edit>
void Shell::chooseStyle(const QString& key, Edit&& edit) {
  // A menu stays open while another process may remove its line; a style written for a line
  // that is gone would be inherited by the next line added there.
  if (!LineSet::read().contains(key)) return;
  // Only the chosen field changes: a line may override one, two or all three settings.
  LineStyles::update(key, std::forward<Edit>(edit));
  emit settingsWritten();
}

void Shell::removeLineFromMenu(const QVariant& represented) {
  if (represented.typeId() != QMetaType::QString) return;
  const QString key = represented.toString();
  QSet<QString> lines = LineSet::read();
  lines.remove(key);
  LineSet::write(lines);
  LineStyles::remove(key);
  emit settingsWritten();
}

void Shell::showCustomColor(const ColorTarget& target) {
  colorTarget_ = target;
  if (!colorDialog_) {
    // One dialog for every target, never the desktop's own: that one drops the alpha channel and
    // reports no change before it closes.
    colorDialog_ = new QColorDialog();
    colorDialog_->setOptions(QColorDialog::ShowAlphaChannel | QColorDialog::NoButtons |
                             QColorDialog::DontUseNativeDialog);
    colorDialog_->setWindowTitle(tr("Colors"));
    colorDialog_->setModal(false);
    connect(colorDialog_, &QColorDialog::currentColorChanged, this, &Shell::customColorChanged);
  }
  const Rgba current = target.kind == ColorTarget::Kind::Line ? LineStyles::color(target.key)
                                                              : LineSettings::color();
  {
    // Showing the current colour is no change of the user's.
    const QSignalBlocker quiet(colorDialog_);
    colorDialog_->setCurrentColor(toQColor(current));
  }
  colorDialog_->show();
  colorDialog_->raise();
  colorDialog_->activateWindow();
}

void Shell::customColorChanged(const QColor& color) {
  if (!colorTarget_) return;
  const QString hex = hexRGBA(toRgba(color));
  if (colorTarget_->kind == ColorTarget::Kind::DefaultColor) {
    Preferences::standard().setObject(QString::fromLatin1(LineSettings::colorKey), hex);
    emit settingsWritten();
    return;
  }
  chooseStyle(colorTarget_->key, [&](LineStyle& s) { s.colorHex = hex; });
}

}  // namespace kestrelle
