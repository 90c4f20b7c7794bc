/*
 * Saves the playback position of the playlist item being left, through SaveCurrentItemPosition,
 * which InstallPositionSaving registers as the item-leave handler and UninstallPositionSaving
 * removes. The item must be the playlist's current entry and the opened media; SaveCurrentPosition
 * then needs a positive minutes setting, a nonzero output stream and an active tempo processor
 * before handing position and length to RememberPositionFor.
 */
#include "bookmarks/positions.h"

#include "engine/open_media.h"
#include "engine/transport.h"
#include "player/player_state.h"
#include "player/playlist.h"
#include "playlist/navigation.h"
#include "storage/position_rules.h"
#include "storage/settings.h"
#include "tempo/current_tempo_processor.h"

namespace kestrel {

bool SaveCurrentPosition(const std::string& path) {
  const int minutes = TheSettings().remember_pos_minutes;
  if (minutes <= 0 || ThePlayerState().output_stream == 0) return false;
  const TempoProcessor& processor = GetTempoProcessor();
  if (!processor.IsActive()) return false;
  return RememberPositionFor(path, CurrentPositionSeconds(), processor.GetLengthSeconds(),
                             minutes);
}

bool SaveCurrentItemPosition() {
  const Playlist& playlist = ThePlaylist();
  const int index = playlist.current_index;
  if (index < 0 || index >= static_cast<int>(playlist.items.size())) return false;
  const std::string& item = playlist.items[static_cast<std::size_t>(index)];
  // If the opened media is not the current item, its position would be stored under the wrong
  // path, so nothing is saved.
  if (OpenedPath() != item) return false;
  return SaveCurrentPosition(item);
}

void InstallPositionSaving() {
  SetItemLeaveHandler([] { SaveCurrentItemPosition(); });
}

void UninstallPositionSaving() { SetItemLeaveHandler(nullptr); }

}  // namespace kestrel
