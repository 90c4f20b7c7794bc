/*
 * Finds and opens libmpv with dlopen, then fills a table of its client functions with dlsym; the
 * module, table, last error and cached answer all live in one function-local static. Loading tries
 * full paths under the lib folder first, then bare names through the dynamic linker's search, and
 * stops at the first that opens. Every export must resolve, or the module is closed again.
 * IsVideoLibraryAvailable keeps the first outcome, while a direct LoadVideoLibrary call tries
 * again after a failure. The test hooks replace the search places and clear the cached state.
 */
#include "video/mpv_library.h"

#include <dlfcn.h>

#include <optional>
#include <system_error>

#include "base/app_paths.h"
#include "diag/logger.h"

namespace kestrel::video {
namespace {

constexpr const char* kCategory = "MPV";

// libmpv's names on Linux: the current ABI first, then the older one, then the development link.
const std::vector<std::string> kLibraryNames = {"libmpv.so.2", "libmpv.so.1", "libmpv.so"};

struct Library {
  void* module = nullptr;
  MpvFunctions functions;
  std::string last_error;
  std::optional<LibraryPlaces> places_for_testing;
  std::optional<bool> decided;  // the first question's answer
};
Library& TheLibrary() {
  static Library library;
  return library;
}

std::string DlError() {
  const char* text = dlerror();
  return text ? text : "unknown error";
}

// One attempt, logged; the module or nullptr, with the error text set on failure.
void* TryOpen(const std::string& what, bool full_path) {
  Library& library = TheLibrary();
  LogFormat(kCategory, "Trying dlopen%s: %s", full_path ? "" : " (bare)", what.c_str());
  if (full_path) {
    std::error_code ec;
    // Checked before dlopen so that a missing file gets its own log line and error text, instead
    // of whatever dlerror would report.
    if (!std::filesystem::exists(what, ec)) {
      LogText(kCategory, "  -> file not present at this path");
      library.last_error = "File not found: " + what;
      return nullptr;
    }
  }
  // RTLD_NOW resolves the library's own symbols here, so an incomplete install fails at open
  // rather than at a later call. RTLD_LOCAL keeps its symbols out of lookups made for libraries
  // loaded later.
  void* module = dlopen(what.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module) {
    LogText(kCategory, "  -> loaded OK");
    return module;
  }
  const std::string reason = DlError();
  LogFormat(kCategory, "  -> failed: %s", reason.c_str());
  library.last_error = "dlopen(\"" + what + "\") failed: " + reason;
  return nullptr;
}

void* OpenFirstFound(const LibraryPlaces& places) {
  // With the default places the order is <exe>/lib/libmpv.so.2, .so.1 and .so, then the same three
  // names bare. The first module that opens wins, and last_error keeps only the most recent
  // failure.
  if (!places.lib_folder.empty()) {
    for (const std::string& name : places.file_names) {
      if (void* module = TryOpen((places.lib_folder / name).string(), true)) return module;
    }
  }
  for (const std::string& name : places.bare_names) {
    if (void* module = TryOpen(name, false)) return module;
  }
  return nullptr;
}

// The functions in the order they are resolved, with where each one goes.
template <typename Function>
bool Resolve(void* module, const char* name, Function& slot) {
  // Clears any pending error so that DlError reports this lookup and not an older one.
  dlerror();
  void* symbol = dlsym(module, name);
  if (symbol) {
    slot = reinterpret_cast<Function>(symbol);
    return true;
  }
  const std::string reason = DlError();
  TheLibrary().last_error = "dlsym(\"" + std::string(name) + "\") failed: " + reason;
  LogFormat(kCategory, "dlsym(\"%s\") failed: %s", name, reason.c_str());
  return false;
}

bool ResolveAll(void* module, MpvFunctions& f) {
  // The && chain stops at the first missing export, so last_error names that one. Slots filled
  // before it stay only in the caller's local table, which is then discarded.
  return Resolve(module, "mpv_create", f.create) && Resolve(module, "mpv_initialize", f.initialize) &&
         Resolve(module, "mpv_destroy", f.destroy) &&
         Resolve(module, "mpv_terminate_destroy", f.terminate_destroy) &&
         Resolve(module, "mpv_set_option", f.set_option) &&
         Resolve(module, "mpv_set_option_string", f.set_option_string) &&
         Resolve(module, "mpv_command", f.command) &&
         Resolve(module, "mpv_command_async", f.command_async) &&
         Resolve(module, "mpv_command_string", f.command_string) &&
         Resolve(module, "mpv_set_property", f.set_property) &&
         Resolve(module, "mpv_set_property_string", f.set_property_string) &&
         Resolve(module, "mpv_get_property", f.get_property) &&
         Resolve(module, "mpv_get_property_string", f.get_property_string) &&
         Resolve(module, "mpv_observe_property", f.observe_property) &&
         Resolve(module, "mpv_wait_event", f.wait_event) && Resolve(module, "mpv_free", f.free) &&
         Resolve(module, "mpv_free_node_contents", f.free_node_contents) &&
         Resolve(module, "mpv_error_string", f.error_string);
}

}  // namespace

LibraryPlaces LibraryPlacesOfThisProcess() {
  return {ExecutableDir() / "lib", kLibraryNames, kLibraryNames};
}

bool LoadVideoLibrary() {
  Library& library = TheLibrary();
  if (library.module) return true;
  library.last_error.clear();
  const LibraryPlaces places = library.places_for_testing ? *library.places_for_testing
                                                          : LibraryPlacesOfThisProcess();
  void* module = OpenFirstFound(places);
  if (!module) {
    LogFormat(kCategory, "All load attempts failed. Last error: %s",
              library.last_error.empty() ? "libmpv.so.2 not found" : library.last_error.c_str());
    return false;
  }
  LogText(kCategory, "Library loaded, resolving exports...");
  MpvFunctions functions;
  if (!ResolveAll(module, functions)) {
    // No partial table is kept: the module is closed, library.module stays null, and the stored
    // table is left as it was.
    dlclose(module);
    return false;
  }
  library.module = module;
  library.functions = functions;
  library.decided = true;
  return true;
}

bool IsVideoLibraryAvailable() {
  Library& library = TheLibrary();
  // A failed load is stored here as false, so later questions do not try again. Only
  // ForgetVideoLibraryForTesting resets decided.
  if (!library.decided) library.decided = LoadVideoLibrary();
  return *library.decided;
}

bool IsVideoLibraryLoaded() { return TheLibrary().module != nullptr; }

const std::string& VideoLibraryLoadError() { return TheLibrary().last_error; }

const MpvFunctions& Mpv() { return TheLibrary().functions; }

void SetLibraryPlacesForTesting(LibraryPlaces places) {
  TheLibrary().places_for_testing = std::move(places);
}

void ForgetVideoLibraryForTesting() {
  Library& library = TheLibrary();
  // libmpv stays mapped: its threads and exit handlers outlive a player, and a test may load it
  // again (dlopen then hands back the same module).
  library.module = nullptr;
  library.decided.reset();
  library.functions = {};
  library.last_error.clear();
}

}  // namespace kestrel::video
