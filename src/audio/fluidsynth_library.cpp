/*
 * Loads the FluidSynth shared library on demand and resolves the functions the MIDI code calls
 * through it. FluidSynth() locks the process-wide Library, and on its first call Load tries each
 * library name in order, resolves every symbol with ResolveAll, and sends FluidSynth's panic,
 * error and warning messages to FluidSynthLog. The result, found or not, is remembered so later
 * calls return it without trying again. SetFluidSynthNamesForTesting replaces the name list and
 * clears that result, so the next FluidSynth() call loads afresh.
 */
#include "audio/fluidsynth_library.h"

#include <dlfcn.h>

#include <mutex>
#include <optional>

#include "audio/library_logs.h"
#include "diag/logger.h"

namespace kestrel::audio {
namespace {

// Category of every log line written here.
constexpr const char* kCategory = "FLUIDSYNTH";

// FluidSynth 2's ABI, then the development link.
const std::vector<const char*> kLibraryNames = {"libfluidsynth.so.3", "libfluidsynth.so"};

// Shared loader state: the mutex guards the other three fields, which FluidSynth() and
// SetFluidSynthNamesForTesting both read and change.
struct Library {
  std::mutex mutex;
  std::vector<const char*> names = kLibraryNames;
  std::optional<FluidSynthFunctions> functions;  // set once decided and found
  // True once a load has been tried, whether it worked or not, so a failed load is not retried.
  bool decided = false;
};
// Function-local static: built on first use, and C++ makes that first construction safe across
// threads.
Library& TheLibrary() {
  static Library library;
  return library;
}

// Stores the symbol cast to the slot's own function-pointer type, so each slot keeps FluidSynth's
// exact signature.
template <typename Function>
bool Resolve(void* module, const char* name, Function& slot) {
  slot = reinterpret_cast<Function>(dlsym(module, name));
  if (!slot) LogFormat(kCategory, "FluidSynth has no function %s: MIDI is not available", name);
  return slot != nullptr;
}

bool ResolveAll(void* module, FluidSynthFunctions& f) {
  // The && chain stops at the first missing symbol, so only that name is logged and later slots
  // stay null; the caller then drops the whole struct.
  return Resolve(module, "new_fluid_settings", f.new_settings) &&
         Resolve(module, "delete_fluid_settings", f.delete_settings) &&
         Resolve(module, "fluid_settings_setnum", f.settings_setnum) &&
         Resolve(module, "fluid_settings_setint", f.settings_setint) &&
         Resolve(module, "fluid_settings_setstr", f.settings_setstr) &&
         Resolve(module, "new_fluid_synth", f.new_synth) &&
         Resolve(module, "delete_fluid_synth", f.delete_synth) &&
         Resolve(module, "fluid_synth_sfload", f.synth_sfload) &&
         Resolve(module, "fluid_synth_set_interp_method", f.synth_set_interp_method) &&
         Resolve(module, "fluid_synth_write_float", f.synth_write_float) &&
         Resolve(module, "new_fluid_player", f.new_player) &&
         Resolve(module, "delete_fluid_player", f.delete_player) &&
         Resolve(module, "fluid_player_add_mem", f.player_add_mem) &&
         Resolve(module, "fluid_player_play", f.player_play) &&
         Resolve(module, "fluid_player_get_status", f.player_get_status) &&
         Resolve(module, "fluid_player_get_total_ticks", f.player_get_total_ticks) &&
         Resolve(module, "fluid_player_get_current_tick", f.player_get_current_tick) &&
         Resolve(module, "fluid_set_log_function", f.set_log_function);
}

std::optional<FluidSynthFunctions> Load(const std::vector<const char*>& names) {
  for (const char* name : names) {
    // RTLD_NOW binds every symbol at load, so unresolved dependencies fail here and not on a later
    // call; RTLD_LOCAL keeps its symbols out of the global namespace.
    void* module = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      // dlerror can return null, hence the fallback text.
      const char* reason = dlerror();
      LogFormat(kCategory, "cannot load %s: %s", name, reason ? reason : "unknown error");
      continue;
    }
    FluidSynthFunctions functions;
    // A library that opens but lacks a function ends the search: later names are not tried.
    if (!ResolveAll(module, functions)) return std::nullopt;  // kept loaded: it may be in use
    // Its warnings and errors go to our log, nothing of it to the terminal.
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN}) {
      functions.set_log_function(level, &FluidSynthLog, nullptr);
    }
    // A null handler for info and debug keeps those levels out of both our log and FluidSynth's
    // default output.
    for (int level : {FLUID_INFO, FLUID_DBG}) functions.set_log_function(level, nullptr, nullptr);
    return functions;
  }
  LogText(kCategory, "FluidSynth is not installed (the libfluidsynth3 package): MIDI is not available");
  return std::nullopt;
}

}  // namespace

// The pointer refers to static storage and stays valid until SetFluidSynthNamesForTesting resets
// it.
const FluidSynthFunctions* FluidSynth() {
  Library& library = TheLibrary();
  std::lock_guard lock(library.mutex);
  if (!library.decided) {
    library.functions = Load(library.names);
    library.decided = true;
  }
  return library.functions ? &*library.functions : nullptr;
}

void SetFluidSynthNamesForTesting(std::vector<const char*> names) {
  Library& library = TheLibrary();
  std::lock_guard lock(library.mutex);
  // Only the pointers are stored, so the strings must outlive the next load; string literals do.
  library.names = names.empty() ? kLibraryNames : std::move(names);
  // Any pointer returned by an earlier FluidSynth() call now refers to an empty optional. No
  // library is closed.
  library.functions.reset();
  library.decided = false;
}

}  // namespace kestrel::audio
