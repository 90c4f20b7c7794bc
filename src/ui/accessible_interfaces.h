#pragma once

#include <QString>

// What a screen reader is told about menus and combo boxes. Qt's own accessible objects for these
// say too little over AT-SPI: a menu item's name carries its shortcut ("Open...\tCtrl+O"), a menu
// has no name, and a combo box offers its value nowhere Orca reads it. The program installs its
// own accessible objects for every QAction shown in a menu or menu bar, every QMenu and every
// QComboBox, present and future, so no dialog has to remember anything.
namespace kestrel {

// Installs the factory once; later calls do nothing. Call after the QApplication exists and
// before any window is shown.
void InstallAccessibleInterfaces();

// A menu label as the menu shows it ("&Open...\tCtrl+O"), split into what a screen reader says:
// the name without mnemonic marker and shortcut ("Open..."), the shortcut text after the tab
// ("Ctrl+O"; empty when there is none) and the mnemonic letter ("O"; empty when there is none).
// "&&" stands for one "&".
struct MenuLabel {
  QString name;
  QString shortcut;
  QString mnemonic;
};
MenuLabel SplitMenuLabel(const QString& label);

}  // namespace kestrel
