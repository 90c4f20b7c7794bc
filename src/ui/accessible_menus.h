#pragma once

// The accessible objects of menus: one for each entry of a menu or menu bar, one for each
// popup menu. Made by the factory of accessible_interfaces.cpp.
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QPointer>

class QAction;
class QMenu;

namespace kestrel {

// The menu or menu bar an entry is shown in, or nullptr.
QWidget* MenuOwnerOf(QAction& action);

// One entry of a menu or menu bar: its name without shortcut, the shortcut as its key binding,
// and a submenu below it.
class AccessibleMenuEntry : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  explicit AccessibleMenuEntry(QAction* action);

  bool isValid() const override;
  QObject* object() const override;
  QWindow* window() const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int index) const override;
  int childCount() const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text t, const QString& text) override;
  QRect rect() const override;
  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  QStringList actionNames() const override;
  void doAction(const QString& action_name) override;
  QStringList keyBindingsForAction(const QString& action_name) const override;

 private:
  QWidget* owner() const;

  QPointer<QAction> action_;
};

// A popup menu, named after the entry that opens it (or its own title).
class AccessiblePopupMenu : public QAccessibleWidget {
 public:
  explicit AccessiblePopupMenu(QMenu* menu);

  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int index) const override;
  int childCount() const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QString text(QAccessible::Text t) const override;
  QAccessible::Role role() const override;

 private:
  QMenu* menu() const;
};

}  // namespace kestrel
