/*
 * Keeps a guarded pointer to the main window and installs or removes the Qt message box and
 * pickers. OwnerWindow prefers the active window, and the QPointer turns null once the main window
 * is destroyed.
 */
#include "ui/user_seams.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace kestrel {
namespace {

QPointer<QWidget>& MainWindowForDialogs() {
  static QPointer<QWidget> window;
  return window;
}

}  // namespace

void InstallQtUserSeams(QWidget* main_window) {
  MainWindowForDialogs() = main_window;
  InstallMessageBox(ShowQtMessageBox);
  InstallFilePickers(QtPickFilesToOpen, QtPickFolder);
  InstallSaveFilePicker(QtPickFileToSave);
}

void RemoveQtUserSeams() {
  InstallMessageBox(nullptr);
  InstallFilePickers(nullptr, nullptr);
  InstallSaveFilePicker(nullptr);
  MainWindowForDialogs() = nullptr;
}

QWidget* OwnerWindow() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  return MainWindowForDialogs();
}

}  // namespace kestrel
