#pragma once

#include <functional>
#include <string>
#include <vector>

// The system's file and folder pickers as core code asks for them: it names no window and no
// toolkit. The user interface installs the real pickers at start (ui/user_seams.h); tests answer
// them instead of a person. Paths come back as the system spells them (bytes, UTF-8 on a UTF-8
// desktop).
namespace kestrel {

struct FilePickerRequest {
  std::string caption;
  std::vector<std::string> filters;  // "Label (*.a *.b)", in the order shown
  int selected_filter = 0;
};

// Existing files, any number; empty after Cancel.
using OpenFilesPicker = std::function<std::vector<std::string>(const FilePickerRequest&)>;
// One existing folder; empty after Cancel.
using FolderPicker = std::function<std::string(const std::string& caption)>;

// Without pickers installed (no user interface) both answer as after Cancel.
std::vector<std::string> PickFilesToOpen(const FilePickerRequest& request);
std::string PickFolder(const std::string& caption);

// The real pickers, installed by the user interface. nullptr removes one.
void InstallFilePickers(OpenFilesPicker files, FolderPicker folder);

// nullptr restores the real picker.
void SetOpenFilesPickerForTesting(OpenFilesPicker picker);
void SetFolderPickerForTesting(FolderPicker picker);

}  // namespace kestrel
