#pragma once

// FFmpeg, FluidSynth, SDL and ALSA write their warnings and errors to the terminal unless told
// otherwise; a player started from a desktop has no one reading it, and one started from a
// terminal should not fill it. Their warnings and errors go to the diagnostic log instead, one
// line each, and nothing of theirs to the terminal.
namespace kestrel::audio {

// Installs the routes once; any thread, any number of times. Called before each library's
// first use.
void RouteLibraryLogs();

// FluidSynth's log function, installed when FluidSynth is loaded (audio/fluidsynth_library.h).
void FluidSynthLog(int level, const char* message, void* data);

}  // namespace kestrel::audio
