#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/audio_output.h"

// What the Options dialog's controls hold, by control id, apart from any window: the dialog
// fills its widgets from an OptionsForm made by OpenOptionsForm and hands one back on OK to
// ApplyOptionsForm. Tests drive both without a window.
namespace kestrel {

struct OptionsForm {
  std::map<int, bool> checks;        // check box id -> ticked
  std::map<int, std::string> texts;  // edit id -> its text (UTF-8)
  std::map<int, int> choices;        // list id -> the chosen item, -1 for none
  std::vector<OutputDeviceChoice> devices;  // the items of the device list, in order

  bool Checked(int id) const;
  const std::string& Text(int id) const;  // empty for an id without text
  int Choice(int id) const;               // -1 for an id without a choice
};

// The controls as the dialog opens: every value from the settings (the recording folder shows
// the user's Music folder when none is set, without storing it), the devices present and the
// list items to select. Touches neither the settings nor the file.
OptionsForm OpenOptionsForm();

// OK: stores every page into the settings in the fixed order of the steps below, applies at once
// what can be applied (device, volume, effects, buffers, language), and saves the settings file.
// False when the file could not be written (the user has been told in a message box).
bool ApplyOptionsForm(const OptionsForm& form);

// The steps of OK, in order, by name (for the log and the tests).
std::vector<std::string> OkStepNames();

// Whether the bit-rate list applies to the chosen item of the format list (MP3, OGG Vorbis).
bool BitrateApplies(int format_item);

// The file name shown for the impulse response: the text after the last "\" or "/".
std::string ShownFileName(const std::string& path);

}  // namespace kestrel
