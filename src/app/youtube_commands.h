#pragma once

#include <cstdint>

// The YouTube commands of the menus and keys: the YouTube window (105, Ctrl+Y), Help > Test
// YouTube playback (118) and Help > Clear YouTube cache (119).
namespace kestrel {

void CommandYouTubeWindow(int id, std::int64_t lparam);
void CommandTestYouTube(int id, std::int64_t lparam);
void CommandClearYouTubeCache(int id, std::int64_t lparam);

}  // namespace kestrel
