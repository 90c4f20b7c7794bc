/*
 * Installs a Qt accessibility factory that gives menu entries, popup menus and combo boxes the
 * program's own accessible objects, and splits menu labels into name, shortcut and mnemonic. A
 * QAction gets an AccessibleMenuEntry only while it sits in a menu or menu bar; any other class or
 * action gets nullptr from this factory.
 */
#include "ui/accessible_interfaces.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QMenu>

#include "ui/accessible_combo_box.h"
#include "ui/accessible_menus.h"

namespace kestrel {
namespace {

// Asked by Qt for each object, once per class of its ancestry, most derived first.
QAccessibleInterface* MakeAccessibleInterface(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String("QAction")) {
    auto* action = static_cast<QAction*>(object);
    return MenuOwnerOf(*action) ? new AccessibleMenuEntry(action) : nullptr;
  }
  if (class_name == QLatin1String("QMenu")) return new AccessiblePopupMenu(static_cast<QMenu*>(object));
  if (class_name == QLatin1String("QComboBox")) return new AccessibleComboBox(static_cast<QComboBox*>(object));
  return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(MakeAccessibleInterface);
}

MenuLabel SplitMenuLabel(const QString& label) {
  const qsizetype tab = label.indexOf(QLatin1Char('\t'));
  const QString shown = tab < 0 ? label : label.left(tab);
  MenuLabel parts;
  parts.shortcut = tab < 0 ? QString() : label.mid(tab + 1).trimmed();
  for (qsizetype i = 0; i < shown.size(); ++i) {
    // A trailing "&" has nothing to mark and is kept as written: "A&&B&" gives the name "A&B&"
    // with no mnemonic, and only the first marked letter becomes the mnemonic.
    if (shown[i] != QLatin1Char('&') || i + 1 == shown.size()) {
      parts.name += shown[i];
      continue;
    }
    ++i;  // "&x" marks x as the mnemonic; "&&" is one "&"
    if (shown[i] != QLatin1Char('&') && parts.mnemonic.isEmpty()) parts.mnemonic = shown[i].toUpper();
    parts.name += shown[i];
  }
  return parts;
}

}  // namespace kestrel
