/*
 * Reads the video engine's state for the window, the title and the status line. It also switches
 * whether the engine's state changes are posted as messages to the user-interface thread.
 */
#include "app/video_playback.h"

#include "base/post_to_ui.h"
#include "base/ui_messages.h"
#include "player/player_state.h"
#include "video/video_engine.h"

namespace kestrel {

bool IsVideoLoaded() { return ThePlayerState().video_loaded; }
bool IsVideoFullscreen() { return ThePlayerState().fullscreen; }

VideoPlayback CurrentVideoPlayback() {
  return {video::PositionSeconds(), video::DurationSeconds(), video::IsPlaying(), video::IsPaused(),
          video::IsAtEnd(), video::MediaTitle()};
}

void PostVideoStateChanges(bool post) {
  // The installed handler only posts a message, so the engine's callback does no window work
  // itself. Passing false installs nullptr in its place.
  video::SetStateChangeHandler(post ? std::function<void()>([] { PostToUi(kMsgVideoStateChanged); })
                                    : nullptr);
}

}  // namespace kestrel
