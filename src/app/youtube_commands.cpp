/*
 * Forwards three menu and key commands to the YouTube window, the playback test and the
 * cache-clearing action, ignoring id and lparam.
 */
#include "app/youtube_commands.h"

#include "app/main_window.h"
#include "app/shell_state.h"
#include "youtube/play_youtube.h"
#include "youtube/youtube_window.h"

namespace kestrel {

void CommandYouTubeWindow(int, std::int64_t) { ShowYouTubeWindow(Shell().main_window); }
void CommandTestYouTube(int, std::int64_t) { youtube::TestYouTubePlayback(); }
void CommandClearYouTubeCache(int, std::int64_t) { youtube::ClearYouTubeCacheCommand(); }

}  // namespace kestrel
