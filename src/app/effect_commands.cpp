/*
 * Thin command handlers turn effect command ids into calls on the effect cycling, DSP, preset
 * loading and preset menu code, deriving each effect or preset index from the id's offset within
 * its block.
 */
#include "app/effect_commands.h"

#include "app/command_ids.h"
#include "effects/effect_chain.h"
#include "app/main_window.h"
#include "app/shell_state.h"
#include "effects/effect_cycling.h"
#include "effects/preset_loading.h"
#include "effects/preset_menu.h"

namespace kestrel {

// kPreviousEffect steps back one parameter; every other id steps forward.
void CommandCycleEffect(int id, std::int64_t) { CycleCurrentParameter(id == cmd::kPreviousEffect ? -1 : +1); }

void CommandAdjustEffect(int id, std::int64_t) {
  switch (id) {
    case cmd::kIncreaseEffect: AdjustCurrentParameter(+1); break;
    case cmd::kDecreaseEffect: AdjustCurrentParameter(-1); break;
    case cmd::kResetEffect: ResetCurrentParameter(); break;
    case cmd::kEffectMinimum: SetCurrentParameterToMinimum(); break;
    case cmd::kEffectMaximum: SetCurrentParameterToMaximum(); break;
    default: break;
  }
}

// The index is the id's offset, e.g. kToggleTempo 242 gives stream effect 2; an id outside
// 240..243 is not rejected here.
void CommandToggleStreamEffect(int id, std::int64_t) { ToggleStreamEffect(id - cmd::kToggleVolume); }

// kCycleReverb itself gives 0, the reverb cycle; kToggleCenterCancel 249 gives 5.
void CommandToggleDspEffect(int id, std::int64_t) { ToggleDspEffect(id - cmd::kCycleReverb); }
void CommandToggle3dAudio(int, std::int64_t) { ToggleDspEffect(kSpatialEffect); }
void CommandToggleConvolution(int, std::int64_t) { ToggleDspEffect(kConvolutionEffect); }

void CommandPresetsMenu(int, std::int64_t) { ShowPresetMenu(Shell().main_window); }
// 7003 loads the preset at position 3; the delete handler uses the same scheme counting from 7100.
void CommandLoadPreset(int id, std::int64_t) { LoadPresetAt(id - cmd::kPresetLoadFirst); }
void CommandDeletePreset(int id, std::int64_t) { DeletePresetAt(id - cmd::kPresetDeleteFirst); }
void CommandSavePreset(int, std::int64_t) { ShowSavePresetDialog(Shell().main_window); }

}  // namespace kestrel
