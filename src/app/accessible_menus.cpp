// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#include "app/accessible_menus.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QWidgetAction>
#include <map>

namespace kestrelle::AccessibleMenus {
namespace {

// Supplies the accessibility interfaces for the application object and for marked menus, through a
// factory that returns null for other objects. Application appends the visible top-level menus to
// Qt's own children. Menu answers for each action with the widget of a widget action or with an
// Item, which it registers with Qt and finds again by id. The mark is a property on the menu that
// the factory reads when an interface is made, so markMenu drops one that was made too early.
class Application : public QAccessibleApplication {
 public:
  int childCount() const override {
    return QAccessibleApplication::childCount() + int(openMenus().size());
  }
  QAccessibleInterface* child(int index) const override {
    const int windows = QAccessibleApplication::childCount();
    if (index < windows) return QAccessibleApplication::child(index);
    const QList<QMenu*> menus = openMenus();
    // With 2 windows and 1 open menu, index 2 is menus[0] and index 3 gives null. The list is
    // gathered anew on each call, so an index holds only while the same menus stay open.
    return index - windows < menus.size()
               ? QAccessible::queryAccessibleInterface(menus[index - windows])
               : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const int own = QAccessibleApplication::indexOfChild(child);
    if (own >= 0 || !child) return own;
    // An object that is no QMenu casts to null, which is never in the list, so the answer is -1.
    const int at = int(openMenus().indexOf(qobject_cast<QMenu*>(child->object())));
    return at < 0 ? -1 : QAccessibleApplication::childCount() + at;
  }

 private:
  static QList<QMenu*> openMenus() {
    QList<QMenu*> menus;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible()) menus.append(menu);
    }
    return menus;
  }
};

constexpr char kMarked[] = "kestrelleAccessibleRows";

// A plain action of a marked menu: a menu item, pressed through its one action.
class Item : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  Item(QMenu* menu, QAction* action) : menu_(menu), action_(action) {}
  bool isValid() const override { return menu_ && action_; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return menu_ ? menu_->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(menu_);
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    return isValid() && t == QAccessible::Name ? action_->text().remove(QLatin1Char('&'))
                                               : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    // The action's rectangle is relative to the menu, while accessibility clients expect screen
    // coordinates.
    const QRect local = menu_->actionGeometry(action_);
    return QRect(menu_->mapToGlobal(local.topLeft()), local.size());
  }
  QAccessible::Role role() const override {
    return isValid() && action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    s.disabled = !action_->isEnabled();
    s.focusable = !action_->isSeparator();
    // The menu's highlighted action stands for focus; Menu::focusChild finds its row through this
    // flag.
    s.focused = menu_->activeAction() == action_;
    s.hotTracked = s.focused;
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                             : nullptr;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (isValid() && name == pressAction()) action_->trigger();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  // Both turn null when their object is destroyed, which can happen while this item is still
  // registered; isValid tests them before use.
  QPointer<QMenu> menu_;
  QPointer<QAction> action_;
};

// A marked menu: its plain actions as menu items, its widget actions as their widgets.
class Menu : public QAccessibleWidget {
 public:
  explicit Menu(QMenu* menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}
  QMenu* menu() const { return static_cast<QMenu*>(widget()); }
  int childCount() const override { return int(menu()->actions().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QAction*> actions = menu()->actions();
    if (index < 0 || index >= actions.size()) return nullptr;
    QAction* action = actions[index];
    // A widget action without a default widget falls through and gets an Item like a plain action.
    if (auto* widgetAction = qobject_cast<QWidgetAction*>(action)) {
      if (QWidget* w = widgetAction->defaultWidget())
        return QAccessible::queryAccessibleInterface(w);
    }
    // The id is kept rather than the pointer, so an interface Qt has since deleted is noticed and
    // made again.
    if (auto it = items_.find(action); it != items_.end()) {
      if (QAccessibleInterface* known = QAccessible::accessibleInterface(it->second)) return known;
    }
    auto* made = new Item(menu(), action);
    items_[action] = QAccessible::registerAccessibleInterface(made);
    return made;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // Comparing pointers works because child returns the registered Item again instead of a new
    // one.
    for (int i = 0; i < childCount(); ++i)
      if (this->child(i) == child) return i;
    return -1;
  }
  QAccessibleInterface* focusChild() const override {
    for (int i = 0; i < childCount(); ++i) {
      QAccessibleInterface* c = child(i);
      if (c && c->state().focused) return c;
    }
    return nullptr;
  }
  ~Menu() override {
    // An Item has no QObject whose destruction would make Qt drop it, so the menu deletes those it
    // registered.
    for (const auto& [action, id] : items_) QAccessible::deleteAccessibleInterface(id);
  }

 private:
  mutable std::map<const QAction*, QAccessible::Id> items_;
};

// Qt asks with the object's class name and then those of its base classes, so a subclass of QMenu
// gets here as "QMenu" too. Null passes the question on to the next factory.
QAccessibleInterface* make(const QString& className, QObject* object) {
  if (className == QLatin1String("QApplication") && object == qApp) return new Application;
  if (className == QLatin1String("QMenu") && object && object->property(kMarked).toBool())
    return new Menu(static_cast<QMenu*>(object));
  return nullptr;
}

}  // namespace

void install() {
  // Qt asks the factory installed last first, and QApplication installs the widgets' own, which
  // answers for every QMenu: ours goes (again) to the end.
  QAccessible::removeFactory(make);
  // Qt ignores a factory already in its list, so without the removal a second call would leave
  // this one in its old place.
  QAccessible::installFactory(make);
}

void markMenu(QMenu* menu) {
  // Set before the query below, which may itself run the factory and then already yields a Menu.
  menu->setProperty(kMarked, true);
  // While the bus listens, the widget's construction already made Qt's own interface for it
  // (as a plain QMenu, before anything could mark it): dropped, so the next ask makes ours.
  QAccessibleInterface* made = QAccessible::queryAccessibleInterface(menu);
  // A menu marked twice keeps its Menu, and with it the Items already handed out.
  if (made && !dynamic_cast<Menu*>(made))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

}  // namespace kestrelle::AccessibleMenus
