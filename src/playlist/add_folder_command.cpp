// The Add Folder command: the folder picker, then every audio file below the folder.
#include <optional>
#include <string>
#include <vector>

#include "base/file_pickers.h"
#include "i18n/translate.h"
#include "playlist/folder_scan.h"
#include "playlist/given_items_reading.h"
#include "playlist/open_commands.h"
#include "playlist/replace_playlist.h"
#include "speech/speech.h"

namespace kestrel {

void CommandAddFolder() {
  const std::string folder = PickFolder(Translate("Select folder to add to playlist"));
  if (folder.empty()) return;
  // A whole music collection takes a while to walk: the window answers meanwhile, and Stop or
  // Escape calls the scan off.
  std::optional<std::vector<std::string>> scanned =
      ReadWhileUiAnswers<std::vector<std::string>>([folder](const std::atomic<bool>& called_off) {
        std::vector<std::string> found;
        AddFolderTree(folder, found, &called_off);  // sorted by full path
        return found;
      });
  if (!scanned) {
    ReplaceWithWaitingList();
    return;
  }
  std::vector<std::string> files = std::move(*scanned);
  if (files.empty()) {
    Speak(Translate("No audio files found"));
    return;
  }
  const std::size_t count = files.size();
  ReplacePlaylist(std::move(files), 0);
  Speak(std::to_string(count) + " " + Translate("files loaded"));
}

}  // namespace kestrel
