/*
 * Adapts the playlist-side commands to the (id, lparam) shape every command handler shares. Most
 * ignore both arguments and call one function in the playlist, bookmark, radio, scheduler or
 * podcast code. Dialogs open over Shell().main_window. Only the recent-file command reads its id,
 * and only Next reads lparam.
 */
#include "app/playlist_commands.h"

#include "app/command_ids.h"
#include "app/main_window.h"
#include "app/shell_state.h"
#include "bookmarks/bookmark_commands.h"
#include "bookmarks/bookmarks_dialog.h"
#include "bookmarks/song_history_dialog.h"
#include "engine/open_url_dialog.h"
#include "playlist/navigation.h"
#include "playlist/open_commands.h"
#include "playlist/playlist_clipboard.h"
#include "playlist/playlist_manager_dialog.h"
#include "playlist/recent_command.h"
#include "podcasts/podcasts_dialog.h"
#include "radio/radio_dialog.h"
#include "radio/station_dialog.h"
#include "scheduler/scheduler_dialog.h"

namespace kestrel {

// Plays the current playlist item.
void CommandPlay(int, std::int64_t) { PlayCurrent(); }
void CommandPlayPause(int, std::int64_t) { TogglePlayPause(); }
void CommandPrevious(int, std::int64_t) { PlayPrevious(); }
// The end of a track posts Next with lparam 1 when the next item is only to be loaded.
void CommandNext(int, std::int64_t lparam) { PlayNext(lparam == 0); }
// Each call moves repeat on to its next mode.
void CommandRepeat(int, std::int64_t) { CycleRepeatMode(); }
// Recent-file ids run on from cmd::kRecentFirst, so kRecentFirst + 3 opens the fourth entry of the
// recent list.
void CommandRecentFile(int id, std::int64_t) { OpenRecentFile(id - cmd::kRecentFirst); }
// These three forward to the open commands, which take no arguments.
void CommandOpenDialog(int, std::int64_t) { CommandOpenFiles(); }
void CommandAddFolderDialog(int, std::int64_t) { CommandAddFolder(); }
void CommandPasteMedia(int, std::int64_t) { CommandPasteFromClipboard(); }
void CommandOpenUrlDialog(int, std::int64_t) { ShowOpenUrlDialog(Shell().main_window); }
void CommandPlaylistManager(int, std::int64_t) { ShowPlaylistManager(Shell().main_window); }
// Marks the position that plays now; no dialog opens.
void CommandAddBookmark(int, std::int64_t) { AddBookmarkAtCurrentPosition(); }
void CommandBookmarksDialog(int, std::int64_t) { ShowBookmarksDialog(Shell().main_window); }
void CommandSongHistoryDialog(int, std::int64_t) { ShowSongHistoryDialog(Shell().main_window); }
void CommandRadioDialog(int, std::int64_t) { ShowRadioDialog(Shell().main_window); }
// The favorite is taken from the stream that plays now; the main window is passed along.
void CommandAddStreamToFavorites(int, std::int64_t) { AddPlayingStreamToFavorites(Shell().main_window); }
void CommandSchedulerDialog(int, std::int64_t) { ShowSchedulerDialog(Shell().main_window); }
// The podcasts dialog lives in its own podcasts namespace.
void CommandPodcastsDialog(int, std::int64_t) { podcasts::ShowPodcastsDialog(Shell().main_window); }

}  // namespace kestrel
