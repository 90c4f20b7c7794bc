#pragma once

#include <string>

// What the window, its title and the status line read from the video engine's mirrored state.
namespace kestrel {

bool IsVideoLoaded();
bool IsVideoFullscreen();

struct VideoPlayback {
  double position = 0;   // seconds
  double duration = 0;   // seconds, 0 when unknown
  bool playing = false;
  bool paused = false;
  std::string media_title;
};
VideoPlayback CurrentVideoPlayback();

}  // namespace kestrel
