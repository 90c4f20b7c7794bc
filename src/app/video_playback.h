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
  bool ended = false;    // at its end, kept open there
  std::string media_title;
};
VideoPlayback CurrentVideoPlayback();

// From now on every change of the video engine's state is posted to the main window
// (kMsgVideoStateChanged), or no longer with `post` false.
void PostVideoStateChanges(bool post);

}  // namespace kestrel
