#pragma once

#include <functional>
#include <string>
#include <vector>

// The system's Save picker as core code asks for it: it names no window and no toolkit. The user
// interface installs the real picker at start (ui/user_seams.h); tests answer it instead of a
// person.
namespace kestrel {

struct SavePickerRequest {
  std::string caption;
  std::vector<std::string> filters;  // "Label (*.a)", in the order shown
  std::string default_name;          // offered in the name field, e.g. "playlist.m3u"
  std::string default_suffix;        // added when the typed name has none, e.g. "m3u"
};

// The chosen path (bytes, as the system spells them); empty after Cancel. The real picker asks
// before overwriting a file and accepts only a folder that exists.
using SaveFilePicker = std::function<std::string(const SavePickerRequest&)>;

// Without a picker installed (no user interface) the answer is as after Cancel.
std::string PickFileToSave(const SavePickerRequest& request);

// The real picker, installed by the user interface. nullptr removes it.
void InstallSaveFilePicker(SaveFilePicker picker);

// nullptr restores the real picker.
void SetSaveFilePickerForTesting(SaveFilePicker picker);

}  // namespace kestrel
