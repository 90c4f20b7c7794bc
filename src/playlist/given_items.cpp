/*
 * Expands each given item, in order, into playlist items: playlist files into their entries,
 * folders into their scanned tree, and anything else kept as given. The stop flag is checked
 * before each item and is also passed on to the folder scan.
 */
#include "playlist/given_items.h"

#include <filesystem>
#include <system_error>

#include "playlist/folder_scan.h"
#include "player/media_extensions.h"
#include "playlist/playlist_file.h"

namespace kestrel {

GivenItemsRead ReadGivenItems(const std::vector<std::string>& given, const std::atomic<bool>* stop) {
  GivenItemsRead read;
  for (const std::string& item : given) {
    if (stop && stop->load()) break;
    if (IsPlaylistFile(item)) {
      bool not_text = false;
      std::vector<std::string> entries = ReadPlaylistFile(item, &not_text);
      // A playlist refused as not text is named in not_playlists; any entries that came back are
      // still appended.
      if (not_text) read.not_playlists.push_back(item);
      read.items.insert(read.items.end(), std::make_move_iterator(entries.begin()),
                        std::make_move_iterator(entries.end()));
      continue;
    }
    std::error_code error;
    // A status error counts as not a folder, so the item is kept as given.
    if (std::filesystem::is_directory(item, error)) {
      AddFolderTree(item, read.items, stop);
    } else {
      read.items.push_back(item);
    }
  }
  return read;
}

}  // namespace kestrel
