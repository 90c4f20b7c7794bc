#pragma once

#include <cstdint>

// The Video menu's commands (also keys, the video context menu and a double click), each acting
// on the video that plays; without one they do nothing.
namespace kestrel {

void CommandFullscreen(int id, std::int64_t lparam);
void CommandSubtitles(int id, std::int64_t lparam);  // cycle, load a file, off
void CommandCycleAudioTrack(int id, std::int64_t lparam);
void CommandCycleAspectRatio(int id, std::int64_t lparam);
void CommandScreenshot(int id, std::int64_t lparam);

}  // namespace kestrel
