/*
 * Video menu handlers that act only while the player state's video_loaded flag is set; otherwise
 * each returns without effect. The full-screen toggle is the one exception, since leaving full
 * screen is allowed without a video. It also starts or kills the timer that hides the pointer.
 */
#include "app/video_menu_commands.h"

#include "app/command_ids.h"
#include "app/main_window.h"
#include "app/shell_state.h"
#include "player/player_state.h"
#include "video/fullscreen.h"
#include "video/video_commands.h"

namespace kestrel {
namespace {

bool VideoShown() { return ThePlayerState().video_loaded; }

}  // namespace

void CommandFullscreen(int, std::int64_t) {
  MainWindow* window = Shell().main_window;
  // Leaving full screen always works, also after the video has ended.
  if (!window || (!VideoShown() && !ThePlayerState().fullscreen)) return;
  if (video::ToggleFullscreen(*window)) {
    // A true result from ToggleFullscreen starts the pointer-hiding timer for 3000 ms. A false
    // result kills that timer.
    window->SetTimer(kTimerHidePointer, 3000, true);
  } else {
    window->KillTimer(kTimerHidePointer);
  }
}

void CommandSubtitles(int id, std::int64_t) {
  if (!VideoShown()) return;
  switch (id) {
    case cmd::kCycleSubtitles: video::CycleSubtitles(); break;
    case cmd::kLoadSubtitleFile: video::LoadSubtitleFile(); break;
    // Any other id turns the subtitles off.
    default: video::SubtitlesOff(); break;
  }
}

void CommandCycleAudioTrack(int, std::int64_t) {
  if (VideoShown()) video::CycleAudioTrack();
}

void CommandCycleAspectRatio(int, std::int64_t) {
  if (VideoShown()) video::CycleAspectRatio();
}

void CommandScreenshot(int, std::int64_t) {
  if (VideoShown()) video::TakeScreenshot();
}

}  // namespace kestrel
