/*
 * Stores the playlist's track skipper and forwards the chapter hooks to the chapter code.
 * SkipTracks calls the skipper once SetTrackSkipper has installed one; until then it only logs
 * through LogNotBuiltOnce.
 */
#include "engine/transport_hooks.h"

#include <string>
#include <string_view>

#include "diag/logger.h"
#include "diag/not_built.h"
#include "engine/chapter_seek.h"
#include "engine/chapter_store.h"

namespace kestrel {
namespace {
std::function<void(int)>& TrackSkipper() {
  // A function-local static exists from its first use, and it stays empty until a skipper is
  // installed.
  static std::function<void(int)> skipper;
  return skipper;
}
}  // namespace

// Installing again replaces the previous skipper. An empty function brings back the logging path.
void SetTrackSkipper(std::function<void(int)> skipper) { TrackSkipper() = std::move(skipper); }

void SkipTracks(int count) {
  if (TrackSkipper()) {
    TrackSkipper()(count);
    return;
  }
  LogNotBuiltOnce("skipping tracks");
}

bool CurrentItemHasChapters() { return HasChapters(); }
void PreviousChapter() { GoToPreviousChapter(); }
void NextChapter() { GoToNextChapter(); }

}  // namespace kestrel
