/*
 * Adds a bookmark for the playlist's current item and jumps to a stored bookmark. The jump finds
 * the bookmark's file in the playlist by path, ignoring ASCII case, or else replaces the playlist
 * with that file alone.
 */
#include "bookmarks/bookmark_commands.h"

#include "base/utf8.h"
#include "engine/open_media.h"
#include "engine/transport.h"
#include "i18n/translate.h"
#include "player/playlist.h"
#include "playlist/navigation.h"
#include "playlist/replace_playlist.h"
#include "speech/speech.h"
#include "storage/database.h"

namespace kestrel {
namespace {

// Returns the first match, or -1 when none matches.
int FindItemIgnoringCase(const Playlist& playlist, const std::string& path) {
  for (std::size_t i = 0; i < playlist.items.size(); ++i) {
    if (EqualsIgnoreAsciiCase(playlist.items[i], path)) return static_cast<int>(i);
  }
  return -1;
}

// The opened path is compared exactly, unlike the case-blind search above.
bool IsCurrentAndOpen(const Playlist& playlist, int index) {
  return index >= 0 && index == playlist.current_index &&
         index < static_cast<int>(playlist.items.size()) &&
         OpenedPath() == playlist.items[static_cast<std::size_t>(index)];
}

}  // namespace

int AddBookmarkAtCurrentPosition() {
  const Playlist& playlist = ThePlaylist();
  const int index = playlist.current_index;
  // With no valid current item, nothing is stored and -1 is returned.
  if (index < 0 || index >= static_cast<int>(playlist.items.size())) return -1;
  const int id =
      AddBookmark(playlist.items[static_cast<std::size_t>(index)], CurrentPositionSeconds());
  if (id >= 0) Speak(Translate("Bookmark added"), true);
  return id;
}

bool JumpToBookmark(const BookmarkEntry& bookmark) {
  Playlist& playlist = ThePlaylist();
  int index = FindItemIgnoringCase(playlist, bookmark.path);
  if (index >= 0) {
    if (!IsCurrentAndOpen(playlist, index)) PlayItem(index, true);
  } else {
    if (!ReplacePlaylist({bookmark.path}, 0)) return false;
    index = 0;
  }
  // Checked again after PlayItem or ReplacePlaylist, so no seek happens unless the bookmark's file
  // is now the open one.
  if (!IsCurrentAndOpen(ThePlaylist(), index)) return false;
  SeekTo(bookmark.position);
  return true;
}

}  // namespace kestrel
