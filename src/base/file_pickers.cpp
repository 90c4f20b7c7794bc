/*
 * Keeps one process-wide UserSeam per picker: files to open, a folder, and a file to save.
 * Installing and test overrides go to the same seam that the Pick functions read. Each Pick asks
 * its seam's Active for a picker and returns an empty answer, as after Cancel, when there is none.
 */
#include "base/file_pickers.h"

#include "base/save_picker.h"
#include "base/user_seam.h"

namespace kestrel {
namespace {

UserSeam<std::vector<std::string>(const FilePickerRequest&)>& FilesPicker() {
  // A function-local static is built on first call, and the language makes that first construction
  // thread-safe. It is reached the same way from installers and callers whichever file runs first.
  static UserSeam<std::vector<std::string>(const FilePickerRequest&)> picker;
  return picker;
}

UserSeam<std::string(const std::string&)>& FolderPickerSeam() {
  static UserSeam<std::string(const std::string&)> picker;
  return picker;
}

UserSeam<std::string(const SavePickerRequest&)>& SavePicker() {
  static UserSeam<std::string(const SavePickerRequest&)> picker;
  return picker;
}

}  // namespace

void InstallFilePickers(OpenFilesPicker files, FolderPicker folder) {
  FilesPicker().Install(std::move(files));
  FolderPickerSeam().Install(std::move(folder));
}

void InstallSaveFilePicker(SaveFilePicker picker) { SavePicker().Install(std::move(picker)); }

void SetOpenFilesPickerForTesting(OpenFilesPicker picker) {
  FilesPicker().SetForTesting(std::move(picker));
}

void SetFolderPickerForTesting(FolderPicker picker) {
  FolderPickerSeam().SetForTesting(std::move(picker));
}

void SetSaveFilePickerForTesting(SaveFilePicker picker) {
  SavePicker().SetForTesting(std::move(picker));
}

std::vector<std::string> PickFilesToOpen(const FilePickerRequest& request) {
  if (const auto* picker = FilesPicker().Active()) return (*picker)(request);
  return {};
}

std::string PickFolder(const std::string& caption) {
  if (const auto* picker = FolderPickerSeam().Active()) return (*picker)(caption);
  return {};
}

std::string PickFileToSave(const SavePickerRequest& request) {
  if (const auto* picker = SavePicker().Active()) return (*picker)(request);
  return {};
}

}  // namespace kestrel
