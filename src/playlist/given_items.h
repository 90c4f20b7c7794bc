#pragma once

#include <atomic>
#include <string>
#include <vector>

// What the paths and addresses handed to the player from outside stand for: the arguments of a
// command line and the paths a second start hands over. Reading them can take long (a playlist
// of a million lines, a whole music collection, a file system that does not answer), so this
// core part runs on any thread.
namespace kestrel {

struct GivenItemsRead {
  std::vector<std::string> items;          // the playlist items, in the order given
  std::vector<std::string> not_playlists;  // playlist files refused because they are not text
};

// A playlist file stands for its entries, a folder for the playable files under it (as Add
// Folder takes them), anything else for itself. Once `stop` (when given) is set, nothing more is
// read and what was read so far comes back.
GivenItemsRead ReadGivenItems(const std::vector<std::string>& given,
                              const std::atomic<bool>* stop = nullptr);

}  // namespace kestrel
