#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "video/mpv_functions.h"

// Loading libmpv at run time. The first question decides, once per process, whether the video
// engine is available: every attempt is written to the log (category "MPV"), first the program's
// own `lib` folder, then the system's library names; then the 18 client functions are resolved,
// all of them required. User-interface thread only.
namespace kestrel::video {

// Where the library is looked for: full paths in `lib_folder` (skipped when empty), then each
// bare name through the system's search.
struct LibraryPlaces {
  std::filesystem::path lib_folder;
  std::vector<std::string> file_names;
  std::vector<std::string> bare_names;
};

// The places of this process: <executable folder>/lib with libmpv's names, then the same names
// through the system's search.
LibraryPlaces LibraryPlacesOfThisProcess();

// Loads and resolves on first call; later calls answer at once. True when available.
bool LoadVideoLibrary();
// Whether the library can be used: the first question loads it, and the answer is kept.
bool IsVideoLibraryAvailable();
// Whether the library is loaded (without trying).
bool IsVideoLibraryLoaded();
// Why the last load failed; empty when it gave no reason or when it succeeded.
const std::string& VideoLibraryLoadError();
// The resolved functions; only valid while the library is loaded.
const MpvFunctions& Mpv();

// Tests: look in these places instead, and forget what was decided (the library is closed).
void SetLibraryPlacesForTesting(LibraryPlaces places);
void ForgetVideoLibraryForTesting();

}  // namespace kestrel::video
