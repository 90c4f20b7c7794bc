#include "player/playlist.h"

namespace kestrel {

// Constructed on first call; every caller shares this one playlist instance.
Playlist& ThePlaylist() {
  static Playlist playlist;
  return playlist;
}

}  // namespace kestrel
