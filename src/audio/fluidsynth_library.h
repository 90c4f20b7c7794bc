#pragma once

#include <fluidsynth.h>

#include <vector>

// FluidSynth is loaded the first time a MIDI file is opened (or Help > Loaded Plugins asks), not
// when the player starts: it brings some sixty libraries (JACK, PulseAudio, libinstpatch,
// Berkeley DB, readline, ...), which every start would otherwise load and bind before the first
// file plays. The types come from FluidSynth's own header; nothing is linked.
namespace kestrel::audio {

struct FluidSynthFunctions {
  decltype(&new_fluid_settings) new_settings = nullptr;
  decltype(&delete_fluid_settings) delete_settings = nullptr;
  decltype(&fluid_settings_setnum) settings_setnum = nullptr;
  decltype(&fluid_settings_setint) settings_setint = nullptr;
  decltype(&fluid_settings_setstr) settings_setstr = nullptr;
  decltype(&new_fluid_synth) new_synth = nullptr;
  decltype(&delete_fluid_synth) delete_synth = nullptr;
  decltype(&fluid_synth_sfload) synth_sfload = nullptr;
  decltype(&fluid_synth_set_interp_method) synth_set_interp_method = nullptr;
  decltype(&fluid_synth_write_float) synth_write_float = nullptr;
  decltype(&new_fluid_player) new_player = nullptr;
  decltype(&delete_fluid_player) delete_player = nullptr;
  decltype(&fluid_player_add_mem) player_add_mem = nullptr;
  decltype(&fluid_player_play) player_play = nullptr;
  decltype(&fluid_player_get_status) player_get_status = nullptr;
  decltype(&fluid_player_get_total_ticks) player_get_total_ticks = nullptr;
  decltype(&fluid_player_get_current_tick) player_get_current_tick = nullptr;
  decltype(&fluid_set_log_function) set_log_function = nullptr;
};

// The functions, FluidSynth loaded on the first call (any thread) with its log routed to ours;
// nullptr when the library or one of its functions is missing: the log says which and why
// (lines [FLUIDSYNTH]), and every later call answers the same without trying again.
const FluidSynthFunctions* FluidSynth();

// For tests: the library names to try, in order (a name that does not exist stands for a system
// without FluidSynth; empty: the usual names), decided afresh at the next call.
void SetFluidSynthNamesForTesting(std::vector<const char*> names);

}  // namespace kestrel::audio
