#pragma once

#include <string>
#include <vector>

namespace kestrel {

// The one list of items the player plays: local paths or URLs, UTF-8.
struct Playlist {
  std::vector<std::string> items;
  int current_index = -1;  // -1: no current item
  bool opening = false;    // an item is being opened; re-entrant opens are refused
};

// The process-wide playlist, touched only on the user-interface thread.
Playlist& ThePlaylist();

// Holds the playlist's opening guard while slow work runs and the window keeps answering (a
// station connecting, the given files being read), so that navigation asked for meanwhile is
// refused and a new list waits instead of opening a second item. A guard that finds it held
// already leaves it to its holder.
class OpeningGuard {
 public:
  OpeningGuard() : held_(!ThePlaylist().opening) { ThePlaylist().opening = true; }
  ~OpeningGuard() {
    if (held_) ThePlaylist().opening = false;
  }
  OpeningGuard(const OpeningGuard&) = delete;
  OpeningGuard& operator=(const OpeningGuard&) = delete;

 private:
  bool held_;
};

}  // namespace kestrel
