#pragma once

#include <string>
#include <vector>

// Steps of start-up, window creation, shutdown and message handling that belong to parts of the
// player still to be built. Each one logs once that it is not built yet and does nothing else:
// nothing here pretends to play, save or show anything. As each part lands, its real function
// replaces the entry here.
namespace kestrel::pending {

// messages and timers
bool IsVideoLoaded();
bool IsVideoFullscreen();

// What the status line and title read from the video engine (its mirrored state) and the
// recorder (until it lands: not recording).
struct VideoPlayback {
  double position = 0;   // seconds
  double duration = 0;   // seconds, 0 when unknown
  bool playing = false;
  bool paused = false;
  std::string media_title;
};
VideoPlayback CurrentVideoPlayback();

// Tests can see which pending steps ran, with their arguments ("PlayItem 0 1").
void RecordCallsForTesting(bool on);
std::vector<std::string> TakeRecordedCalls();

}  // namespace kestrel::pending
