/*
 * Presents Qt's menus to screen readers as entries and popup menus linked both ways: an entry's
 * only child is its submenu, and a submenu's parent is the entry that opens it.
 * AccessibleMenuEntry holds its QAction through a QPointer and looks up its menu or menu bar on
 * every call through MenuOwnerOf, so it follows the action wherever it is shown. Names and key
 * bindings come from SplitMenuLabel. Entries are always fetched through queryAccessibleInterface,
 * so they come from Qt's factory and cache rather than being built here.
 */
#include "ui/accessible_menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>

#include "ui/accessible_interfaces.h"

namespace kestrel {
namespace {

// The accessible object of an entry of `container`, made once and then kept by Qt's cache.
QAccessibleInterface* EntryInterface(QAction* action) {
  // A null action, such as activeAction() with nothing highlighted, gives nullptr without asking
  // Qt.
  return action ? QAccessible::queryAccessibleInterface(action) : nullptr;
}

QList<QAction*> EntriesOf(const QWidget* container) {
  // The container's actions in order, separators and hidden actions included; child indices follow
  // this list.
  return container ? container->actions() : QList<QAction*>{};
}

QRect ActionGeometry(QWidget* owner, QAction* action) {
  // In the owner's own coordinates; any owner other than a menu or menu bar gives an empty rect.
  if (auto* menu = qobject_cast<QMenu*>(owner)) return menu->actionGeometry(action);
  if (auto* bar = qobject_cast<QMenuBar*>(owner)) return bar->actionGeometry(action);
  return {};
}

QAction* ActiveAction(QWidget* owner) {
  if (auto* menu = qobject_cast<QMenu*>(owner)) return menu->activeAction();
  if (auto* bar = qobject_cast<QMenuBar*>(owner)) return bar->activeAction();
  return nullptr;
}

}  // namespace

QWidget* MenuOwnerOf(QAction& action) {
  // An action shown in several places takes the first menu or menu bar in associatedObjects();
  // toolbars and other widgets are skipped.
  for (QObject* object : action.associatedObjects()) {
    if (qobject_cast<QMenu*>(object) || qobject_cast<QMenuBar*>(object)) return static_cast<QWidget*>(object);
  }
  return nullptr;
}

// ---- one entry ----

AccessibleMenuEntry::AccessibleMenuEntry(QAction* action) : action_(action) {}

// Recomputed on each call, and null once the action is deleted, because action_ is a QPointer.
QWidget* AccessibleMenuEntry::owner() const { return action_ ? MenuOwnerOf(*action_) : nullptr; }

bool AccessibleMenuEntry::isValid() const { return action_ && owner(); }

QObject* AccessibleMenuEntry::object() const { return action_; }

QWindow* AccessibleMenuEntry::window() const {
  QWidget* container = owner();
  return container ? container->window()->windowHandle() : nullptr;
}

QAccessibleInterface* AccessibleMenuEntry::parent() const {
  QWidget* container = owner();
  return container ? QAccessible::queryAccessibleInterface(container) : nullptr;
}

QAccessibleInterface* AccessibleMenuEntry::child(int index) const {
  if (index != 0 || !action_ || !action_->menu()) return nullptr;
  return QAccessible::queryAccessibleInterface(action_->menu());
}

int AccessibleMenuEntry::childCount() const { return action_ && action_->menu() ? 1 : 0; }

int AccessibleMenuEntry::indexOfChild(const QAccessibleInterface* child) const {
  return child && action_ && child->object() == action_->menu() ? 0 : -1;
}

QAccessibleInterface* AccessibleMenuEntry::childAt(int, int) const { return nullptr; }

QAccessibleInterface* AccessibleMenuEntry::focusChild() const {
  // An open submenu holds the focus on its active entry.
  if (!action_ || !action_->menu() || !action_->menu()->isVisible()) return nullptr;
  return EntryInterface(action_->menu()->activeAction());
}

QString AccessibleMenuEntry::text(QAccessible::Text t) const {
  if (!action_) return {};
  const MenuLabel label = SplitMenuLabel(action_->text());
  switch (t) {
    case QAccessible::Name:
      return label.name;
    case QAccessible::Accelerator:
      return label.shortcut;
    default:
      return {};
  }
}

void AccessibleMenuEntry::setText(QAccessible::Text, const QString&) {}

QRect AccessibleMenuEntry::rect() const {
  QWidget* container = owner();
  if (!container || !action_) return {};
  const QRect local = ActionGeometry(container, action_);
  // The container reports entry geometry in its own coordinates; accessibility wants screen
  // coordinates.
  return QRect(container->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::Role AccessibleMenuEntry::role() const {
  if (!action_) return QAccessible::NoRole;
  return action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
}

QAccessible::State AccessibleMenuEntry::state() const {
  QAccessible::State s;
  QWidget* container = owner();
  if (!action_ || !container) {
    s.invalid = true;
    return s;
  }
  // A closed menu hides all its entries even when each action is itself visible.
  if (!action_->isVisible() || !container->isVisible()) s.invisible = true;
  if (!action_->isEnabled()) s.disabled = true;
  if (!action_->isSeparator()) s.focusable = true;
  // Focus and selection both follow the container's active action, so one entry per menu at most
  // reports them.
  if (ActiveAction(container) == action_) {
    s.focused = true;
    s.selected = true;  // the highlighted entry
  }
  if (action_->isCheckable()) {
    s.checkable = true;
    s.checked = action_->isChecked();
  }
  if (action_->menu()) {
    s.hasPopup = true;
    s.expandable = true;
    s.expanded = action_->menu()->isVisible();
    s.collapsed = !s.expanded;
  }
  return s;
}

void* AccessibleMenuEntry::interface_cast(QAccessible::InterfaceType type) {
  // Only the action interface is offered; every other interface type gives nullptr.
  return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList AccessibleMenuEntry::actionNames() const {
  if (!action_ || action_->isSeparator() || !action_->isEnabled()) return {};
  // Separators and disabled entries offer no action, which also leaves keyBindingsForAction with
  // nothing to match.
  return {action_->menu() ? showMenuAction() : pressAction()};
}

void AccessibleMenuEntry::doAction(const QString& action_name) {
  if (!action_ || !action_->isEnabled()) return;
  if (action_name == pressAction()) {
    action_->trigger();
  } else if (action_name == showMenuAction() && action_->menu()) {
    // A second showMenu on an open submenu closes it; otherwise the entry is made the active
    // action of its bar or menu.
    if (action_->menu()->isVisible()) {
      action_->menu()->hide();
    } else if (auto* bar = qobject_cast<QMenuBar*>(owner())) {
      bar->setActiveAction(action_);
    } else if (auto* menu = qobject_cast<QMenu*>(owner())) {
      menu->setActiveAction(action_);
    }
  }
}

// AT-SPI key bindings are "mnemonic;full path;shortcut": screen readers speak the last part
// after the entry's name, as the menu shows it.
QStringList AccessibleMenuEntry::keyBindingsForAction(const QString& action_name) const {
  if (!action_ || !actionNames().contains(action_name)) return {};
  const MenuLabel label = SplitMenuLabel(action_->text());
  // "&Open...\tCtrl+O" gives "O;;Ctrl+O", with the middle path part left empty; an entry with
  // neither mnemonic nor shortcut gives no binding.
  if (label.mnemonic.isEmpty() && label.shortcut.isEmpty()) return {};
  return {label.mnemonic + QStringLiteral(";;") + label.shortcut};
}

// ---- a popup menu ----

AccessiblePopupMenu::AccessiblePopupMenu(QMenu* menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

QMenu* AccessiblePopupMenu::menu() const { return qobject_cast<QMenu*>(object()); }

QAccessibleInterface* AccessiblePopupMenu::parent() const {
  // A submenu belongs to the entry that opens it.
  if (QAction* opener = menu()->menuAction()) {
    // Only an opener shown in a menu or menu bar counts; otherwise the widget's usual parent is
    // reported.
    if (MenuOwnerOf(*opener)) return EntryInterface(opener);
  }
  return QAccessibleWidget::parent();
}

QAccessibleInterface* AccessiblePopupMenu::child(int index) const {
  const QList<QAction*> entries = EntriesOf(menu());
  // An index outside the action list gives nullptr.
  return index >= 0 && index < entries.size() ? EntryInterface(entries.at(index)) : nullptr;
}

int AccessiblePopupMenu::childCount() const { return static_cast<int>(EntriesOf(menu()).size()); }

int AccessiblePopupMenu::indexOfChild(const QAccessibleInterface* child) const {
  if (!child) return -1;
  // A child whose object is not one of this menu's actions gives -1.
  return static_cast<int>(EntriesOf(menu()).indexOf(qobject_cast<QAction*>(child->object())));
}

QAccessibleInterface* AccessiblePopupMenu::childAt(int x, int y) const {
  // The point arrives in screen coordinates; separators are not reported as hit.
  QAction* action = menu()->actionAt(menu()->mapFromGlobal(QPoint(x, y)));
  return action && !action->isSeparator() ? EntryInterface(action) : nullptr;
}

QString AccessiblePopupMenu::text(QAccessible::Text t) const {
  const QString own = QAccessibleWidget::text(t);
  // An explicit accessible name wins, and text types other than the name pass through unchanged.
  if (t != QAccessible::Name || !own.isEmpty()) return own;
  // Named as the entry that opens it reads ("File"), else by its window title.
  const QString title = SplitMenuLabel(menu()->title()).name;
  // A title of "&File" becomes "File".
  return title.isEmpty() ? menu()->windowTitle() : title;
}

QAccessible::Role AccessiblePopupMenu::role() const { return QAccessible::PopupMenu; }

}  // namespace kestrel
