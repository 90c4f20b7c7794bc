#pragma once

#include <string>
#include <vector>

#include "base/file_pickers.h"
#include "base/message_box.h"
#include "base/save_picker.h"

class QWidget;

// The Qt side of the seams core code reaches the user through: the message box
// (base/message_box.h) and the system's file, folder and Save pickers (base/file_pickers.h,
// base/save_picker.h). Each is shown over the owner window.
namespace kestrel {

// Installs the Qt box and pickers, with `main_window` as the owner while no window is active
// (at start, or while the player is hidden). The main window does this when it is created.
void InstallQtUserSeams(QWidget* main_window);
// Removes them, as the main window goes.
void RemoveQtUserSeams();

// The window boxes and pickers belong to: the window the user is in, else the main window given
// to InstallQtUserSeams, else none.
QWidget* OwnerWindow();

// The Qt implementations, each over OwnerWindow().
MessageResult ShowQtMessageBox(const MessageBoxRequest& request);
std::vector<std::string> QtPickFilesToOpen(const FilePickerRequest& request);
std::string QtPickFolder(const std::string& caption);
std::string QtPickFileToSave(const SavePickerRequest& request);

}  // namespace kestrel
