#pragma once

#include <optional>
#include <string>
#include <vector>

// The headless mode for scripts, tests and benchmarks: `kestrel --render OUT.wav ITEM...` plays
// the items through the player's own playing path (the playlist's PlayItem, the opener, the
// tempo processor, the effect chain and volume, with the settings in force) into a WAV file
// instead of a sound card, as fast as the machine goes, and ends at the end of the list. Only
// the output device differs from normal playback: the audio layer's renderer takes its place.
//
// No window, no speech, no other player is looked for or handed anything, and nothing is saved:
// the settings, session, recent files and database are left as they were. The items play once
// each, in order, from their beginning (remembered positions, repeat and shuffle are for
// listening, not for rendering).
namespace kestrel {

// Exit statuses of a render.
inline constexpr int kRenderDone = 0;           // the end of the list; something was written
inline constexpr int kRenderNothingPlayed = 1;  // no item could be played; no file is left
inline constexpr int kRenderFailed = 2;         // bad arguments, or the file could not be written

struct RenderRequest {
  std::string output;              // empty when --render named no file
  std::vector<std::string> given;  // the other arguments, in order
};

// The render request of a command line: present when `--render` is among the arguments; the
// argument after it is the output file.
std::optional<RenderRequest> FindRenderRequest(int argc, char** argv);

// Renders and returns the exit status; what went wrong is written to standard error.
int RunRender(const RenderRequest& request);

}  // namespace kestrel
