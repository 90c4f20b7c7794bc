/*
 * Routes command ids to their handlers through one constant table of inclusive id ranges.
 * DispatchCommand first offers each id to a test observer, which may take it; otherwise it finds
 * the first table row whose range holds the id and calls that row's handler. Around the handler it
 * wakes the main window's status line. A row without a handler only logs that the command is not
 * built yet, and an id in no row is ignored. CommandRoutes exposes the table itself, and
 * FindCommandRoute the lookup alone.
 */
#include "app/command_dispatch.h"

#include "app/command_ids.h"
#include "app/effect_commands.h"
#include "app/layout_audit_target.h"
#include "app/main_window.h"
#include "app/options_commands.h"
#include "app/output_commands.h"
#include "app/playlist_commands.h"
#include "app/shell_commands.h"
#include "app/shell_state.h"
#include "app/tag_commands.h"
#include "app/transport_commands.h"
#include "app/tray_icon.h"
#include "app/video_menu_commands.h"
#include "app/video_playback.h"
#include "app/youtube_commands.h"
#include "diag/logger.h"
#include "update/update_dialogs.h"

namespace kestrel {
namespace {

// A single id is a range whose first and last are equal, so the lookup treats both kinds of row
// the same way.
constexpr CommandRoute One(int id, const char* operation, CommandHandler handler) {
  return {id, id, operation, handler};
}
// Both ends are inclusive: a row built as Range(a, b) matches every id from a to b.
constexpr CommandRoute Range(int first, int last, const char* operation, CommandHandler handler) {
  return {first, last, operation, handler};
}

// One row per command id or id range, in id order.
constexpr CommandRoute kRoutes[] = {
    One(cmd::kOpen, "open file dialog, replaces the playlist", CommandOpenDialog),
    One(cmd::kExit, "exit", CommandExit),
    One(cmd::kOptions, "options dialog", CommandOptionsDialog),
    One(cmd::kOpenUrl, "open URL dialog", CommandOpenUrlDialog),
    One(cmd::kYouTube, "YouTube search window", CommandYouTubeWindow),
    One(cmd::kHideToTray, "hide the window to the tray", CommandHideToTray),
    One(cmd::kRadio, "radio dialog", CommandRadioDialog),
    One(cmd::kSchedule, "scheduler dialog", CommandSchedulerDialog),
    One(cmd::kLoadedPlugins, "loaded plug-ins report", CommandPluginReport),
    One(cmd::kAddFolder, "add a folder to the playlist", CommandAddFolderDialog),
    One(cmd::kPlaylist, "playlist manager", CommandPlaylistManager),
    One(cmd::kCheckForUpdates, "check for updates", update::CommandCheckForUpdates),
    One(cmd::kAddStreamToFavorites, "add the playing stream to the radio favorites",
        CommandAddStreamToFavorites),
    One(cmd::kReadme, "open the readme", CommandReadme),
    One(cmd::kTestYouTube, "YouTube self-test", CommandTestYouTube),
    One(cmd::kClearYouTubeCache, "clear the YouTube cache", CommandClearYouTubeCache),
    One(cmd::kAuditLayout, "dialog layout audit", CommandAuditLayout),
    One(cmd::kManual, "open the manual", CommandManual),
    One(cmd::kPaste, "paste media from the clipboard", CommandPasteMedia),
    One(cmd::kKeyboardHelp, "toggle keyboard help", CommandKeyboardHelp),
    One(cmd::kPlayPause, "play/pause", CommandPlayPause),
    One(cmd::kStop, "stop", CommandStop),
    One(cmd::kPrevious, "previous item", CommandPrevious),
    One(cmd::kNext, "next item", CommandNext),
    Range(cmd::kSeekBackward, cmd::kSeekForward, "seek by the seek unit", CommandSeek),
    Range(cmd::kVolumeUp, cmd::kVolumeDown, "volume up/down", CommandVolume),
    Range(cmd::kSpeakElapsed, cmd::kSpeakTotal, "speak elapsed, remaining, total time",
          CommandSpeakTime),
    One(cmd::kPlay, "play", CommandPlay),
    One(cmd::kPause, "pause", CommandPause),
    One(cmd::kSpeakNowPlaying, "speak the title", CommandSpeakNowPlaying),
    One(cmd::kShuffle, "toggle shuffle", CommandShuffle),
    One(cmd::kBeginning, "seek to the beginning", CommandBeginning),
    One(cmd::kJumpToTime, "jump to time dialog", CommandJumpToTime),
    One(cmd::kMute, "toggle mute", CommandMute),
    One(cmd::kRepeat, "cycle the repeat mode", CommandRepeat),
    Range(cmd::kPreviousSeekUnit, cmd::kNextSeekUnit, "previous/next seek unit",
          CommandCycleSeekUnit),
    Range(cmd::kPreviousEffect, cmd::kNextEffect, "previous/next effect parameter",
          CommandCycleEffect),
    Range(cmd::kIncreaseEffect, cmd::kEffectMaximum, "adjust the current effect parameter",
          CommandAdjustEffect),
    One(cmd::kAudioDeviceMenu, "audio device menu", CommandDeviceMenu),
    One(cmd::kPresetsMenu, "effect presets menu", CommandPresetsMenu),
    Range(cmd::kToggleVolume, cmd::kToggleRate, "toggle volume, pitch, tempo, rate in the cycle",
          CommandToggleStreamEffect),
    Range(cmd::kCycleReverb, cmd::kToggleCenterCancel, "cycle the reverb, toggle DSP effects",
          CommandToggleDspEffect),
    One(cmd::kSpeakSeekUnit, "speak the seek unit", CommandSpeakSeekUnit),
    One(cmd::kToggle3dAudio, "toggle 3D audio", CommandToggle3dAudio),
    One(cmd::kToggleConvolution, "toggle convolution reverb", CommandToggleConvolution),
    Range(cmd::kSpeakFileName, cmd::kSpeakDuration, "speak the file name or a tag",
          CommandSpeakTag),
    Range(cmd::kShowTitle, cmd::kShowFileName, "show a tag in a window", CommandShowTag),
    One(cmd::kTrayRestore, "restore from the tray", CommandRestoreFromTray),
    One(cmd::kTrayExit, "exit", CommandExit),
    One(cmd::kToggleWindow, "show or hide the window", CommandToggleWindow),
    One(cmd::kAddBookmark, "add a bookmark", CommandAddBookmark),
    One(cmd::kBookmarks, "bookmarks dialog", CommandBookmarksDialog),
    One(cmd::kToggleRecording, "start or stop recording", CommandToggleRecording),
    One(cmd::kPodcasts, "podcast dialog", CommandPodcastsDialog),
    One(cmd::kSongHistory, "song history dialog", CommandSongHistoryDialog),
    One(cmd::kFullscreen, "toggle full-screen video", CommandFullscreen),
    Range(cmd::kCycleSubtitles, cmd::kSubtitlesOff, "subtitles", CommandSubtitles),
    One(cmd::kCycleAudioTrack, "cycle the video's audio track", CommandCycleAudioTrack),
    One(cmd::kCycleAspectRatio, "cycle the aspect ratio", CommandCycleAspectRatio),
    One(cmd::kScreenshot, "video screenshot", CommandScreenshot),
    Range(cmd::kAudioDeviceFirst, cmd::kAudioDeviceLast, "switch the output device",
          CommandSelectDevice),
    Range(cmd::kRecentFirst, cmd::kRecentLast, "open a recent file", CommandRecentFile),
    Range(cmd::kPresetLoadFirst, cmd::kPresetLoadLast, "load an effect preset", CommandLoadPreset),
    Range(cmd::kPresetDeleteFirst, cmd::kPresetDeleteLast, "delete an effect preset",
          CommandDeletePreset),
    One(cmd::kPresetSave, "save the effects as a preset", CommandSavePreset),
};

// A function-local static holds the observer, built on first use. It stays empty until a test sets
// one, so normal dispatch needs no setup.
CommandObserver& Observer() {
  static CommandObserver observer;
  return observer;
}

}  // namespace

// The span views kRoutes directly, so it stays valid for the program's whole life.
std::span<const CommandRoute> CommandRoutes() { return kRoutes; }

// A linear scan that returns the first row whose inclusive range holds id, so if two rows
// overlapped, the earlier row would win. An id in no row gives nullptr.
const CommandRoute* FindCommandRoute(int id) {
  for (const CommandRoute& route : kRoutes) {
    if (id >= route.first_id && id <= route.last_id) return &route;
  }
  return nullptr;
}

// Replaces any earlier observer; setting an empty one makes the check in DispatchCommand false and
// restores normal dispatch.
void SetCommandObserverForTesting(CommandObserver observer) { Observer() = std::move(observer); }

// lparam is handed unchanged to the observer and to the handler.
void DispatchCommand(int id, std::int64_t lparam) {
  // An observer that returns true takes the command whole: no route is looked up and the status
  // line is not woken.
  if (Observer() && Observer()(id, lparam)) return;
  const CommandRoute* route = FindCommandRoute(id);
  // Ids outside every row are dropped without a trace, unlike rows with no handler, which are
  // logged.
  if (!route) return;
  if (!route->handler) {
    LogFormat("COMMAND", "%d (%s): not built yet", id, route->operation);
    return;
  }
  // A command may change the status line, also one that runs a dialog and changes it when the
  // dialog closes: the line's refresh is woken before and after.
  MainWindow* window = Shell().main_window;
  // The main window may be absent, so each wake is guarded by a null check.
  if (window) window->WakeStatusLine();
  // The handler gets the matched id, so one handler serves a whole range. For example,
  // Range(kSeekBackward, kSeekForward) sends both ids to CommandSeek, which tells them apart by
  // id.
  route->handler(id, lparam);
  // main_window is read again rather than reused, because the handler may have changed it while it
  // ran.
  if ((window = Shell().main_window)) window->WakeStatusLine();
}

}  // namespace kestrel
