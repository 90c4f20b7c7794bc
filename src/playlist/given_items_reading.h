#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/off_ui_thread.h"
#include "diag/logger.h"
#include "player/playlist.h"
#include "playlist/given_items.h"

// Reading what the player was given (the command line, a second start's paths, the files and
// folders chosen in Open and Add Folder) while the window answers: on a thread of its own, with
// the playlist's opening guard held so that navigation asked for meanwhile is refused and a list
// chosen meanwhile waits. Stop, Escape, a list chosen meanwhile and closing the window call the
// reading off. User-interface thread only.
namespace kestrel {

// Runs `read` (which may look at its flag to end early) and returns what it made; nullopt, and
// a line in the log, when the reading was called off. What an abandoned reading makes later is
// dropped.
template <typename Result>
std::optional<Result> ReadWhileUiAnswers(std::function<Result(const std::atomic<bool>&)> read) {
  OpeningGuard guard;
  std::optional<Result> result = ComputeUnlessCalledOff<Result>(std::move(read));
  if (!result) LogText("PLAYLIST", "reading the given files was called off");
  return result;
}

// The items the given paths and addresses stand for (see ReadGivenItems); playlist files refused
// as not text are named aloud ("Not a playlist file: mix.m3u"). nullopt when called off.
std::optional<std::vector<std::string>> ReadGivenItemsWhileUiAnswers(std::vector<std::string> given);

// Says which playlist files were refused because they are not text; nothing for none.
void SayNotPlaylists(const std::vector<std::string>& files);

}  // namespace kestrel
