#pragma once

#include <string>
#include <string_view>

// Effect presets as the user reaches them: loading one puts its effect state into the player
// exactly as the keys would; the menu's commands load, delete and save by position in a freshly
// read list. The presets themselves are kept in the settings file (storage/preset_store.h).
// User-interface thread only.
namespace kestrel {

// At most this many presets are offered in the menu (command ids 7000-7099 and 7100-7199).
inline constexpr int kMenuPresetCount = 100;

// Applies the stored preset, in this order: pitch, tempo and rate stored; the four stream-effect
// switches; the reverb kind (the running reverb replaced); DSP effects 1-7 switched; then every
// parameter but the volume through the effect setter, which clamps it and hands it to what
// plays (tempo and rate are stored only on a live stream). False, and nothing changed, when the
// name is empty or has no stored preset.
bool LoadPreset(std::string_view name);

// The menu's commands, by position in the list read now; a position past its end (the file
// changed meanwhile) is ignored. Load says "Loaded preset <name>", delete "Deleted preset
// <name>"; failures say nothing.
void LoadPresetAt(int position);
void DeletePresetAt(int position);

// Saves the current effects under the name typed in the save dialog, cleaned for the settings
// file (storage/preset_store.h, CleanPresetName), and says "Saved preset <name>". A name that is
// empty once cleaned does nothing. A file that cannot be written is reported in a message box,
// never announced as saved. Returns the cleaned name when saved, else empty.
std::string SaveTypedPreset(std::string_view typed);

}  // namespace kestrel
