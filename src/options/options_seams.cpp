/*
 * Keeps the installed seams in one process-wide record and runs each one through a wrapper that
 * falls back when nothing was installed. Each Install function replaces its seam wholesale by
 * moving the given value in. The Run and Use functions check the stored std::function before
 * calling it, so calling them before anything is installed only logs through LogNotBuiltOnce.
 */
#include "options/options_seams.h"

#include "diag/not_built.h"

namespace kestrel {
namespace {

struct Seams {
  MainWindowHooks main_window;
  FileTypeRegistration file_types;
  YouTubeCacheClearing youtube_cache_clearing;
  ImpulseResponseLoader impulse_response;
};

Seams& TheSeams() {
  // Allocated on first use and never deleted, so the record is never destroyed and stays reachable
  // from code that runs during static destruction.
  static auto* seams = new Seams;
  return *seams;
}

}  // namespace

void InstallMainWindowHooks(MainWindowHooks hooks) { TheSeams().main_window = std::move(hooks); }
const MainWindowHooks& TheMainWindowHooks() { return TheSeams().main_window; }

void InstallFileTypeRegistration(FileTypeRegistration registration) {
  TheSeams().file_types = std::move(registration);
}

void RunFileTypeRegistration() {
  if (TheSeams().file_types.register_all) {
    TheSeams().file_types.register_all();
  } else {
    LogNotBuiltOnce("file-type registration");
  }
}

void RunFileTypeUnregistration() {
  if (TheSeams().file_types.unregister_all) {
    TheSeams().file_types.unregister_all();
  } else {
    LogNotBuiltOnce("file-type registration");
  }
}

void InstallYouTubeCacheClearing(YouTubeCacheClearing clearing) {
  TheSeams().youtube_cache_clearing = std::move(clearing);
}

void ClearYouTubeCacheAfterAsking() {
  if (TheSeams().youtube_cache_clearing) {
    TheSeams().youtube_cache_clearing();
  } else {
    LogNotBuiltOnce("clearing the YouTube cache");
  }
}

void InstallImpulseResponseLoader(ImpulseResponseLoader loader) {
  TheSeams().impulse_response = std::move(loader);
}

bool UseChosenImpulseResponse(const std::string& path) {
  if (TheSeams().impulse_response) return TheSeams().impulse_response(path);
  LogNotBuiltOnce("loading an impulse response (convolution reverb)");
  // Without a loader installed this reports success, so the caller treats the chosen file as
  // accepted.
  return true;
}

}  // namespace kestrel
