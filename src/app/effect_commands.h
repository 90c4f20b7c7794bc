#pragma once

#include <cstdint>

// The keys of the effect parameters: [ and ] choose, Up and Down adjust, Backspace resets,
// Ctrl+Home/End go to the limits, Ctrl+1..4 put volume, pitch, tempo, rate in the cycle.
namespace kestrel {

void CommandCycleEffect(int id, std::int64_t lparam);
void CommandAdjustEffect(int id, std::int64_t lparam);
void CommandToggleStreamEffect(int id, std::int64_t lparam);
// Ctrl+5 cycles the reverb; Ctrl+6..0 switch the echo, EQ, compressor, stereo width, center cancel.
void CommandToggleDspEffect(int id, std::int64_t lparam);
// Ctrl+equals switches 3D audio, Ctrl+minus the convolution reverb.
void CommandToggle3dAudio(int id, std::int64_t lparam);
void CommandToggleConvolution(int id, std::int64_t lparam);
// P opens the presets menu; its items load (7000..7099) or delete (7100..7199) the preset at
// their position, or open the dialog that saves a new one (7200).
void CommandPresetsMenu(int id, std::int64_t lparam);
void CommandLoadPreset(int id, std::int64_t lparam);
void CommandDeletePreset(int id, std::int64_t lparam);
void CommandSavePreset(int id, std::int64_t lparam);

}  // namespace kestrel
