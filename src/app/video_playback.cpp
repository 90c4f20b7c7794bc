#include "app/video_playback.h"

#include "player/player_state.h"
#include "video/video_engine.h"

namespace kestrel {

bool IsVideoLoaded() { return ThePlayerState().video_loaded; }
bool IsVideoFullscreen() { return ThePlayerState().fullscreen; }

VideoPlayback CurrentVideoPlayback() {
  return {video::PositionSeconds(), video::DurationSeconds(), video::IsPlaying(), video::IsPaused(),
          video::MediaTitle()};
}

}  // namespace kestrel
