#pragma once

#include <string>

// Playing a YouTube video chosen in the YouTube window, in one of four ways: as video (with
// [YouTube] VideoMode), from the audio cache, as a "hybrid" stream through the video engine that
// switches to the cached file (where the effects apply) once its download in the background has
// finished (message 1029), or by downloading first. None of them touches the playlist. The
// cache and Help menu commands, and what start and exit do for YouTube. User-interface thread.
namespace kestrel::youtube {

// Plays the video `id`; true when something plays. An id that is not a valid video id plays
// nothing and says so.
bool PlayYouTube(const std::string& id);

// Message 1029: the hybrid download of `id` has finished. Switches from the stream to the cached
// file at the same place, when `id` still streams and waits for it; otherwise nothing.
void ActivateEffects(const std::string& id);

// At start, once the settings are loaded: applies [YouTube] CacheLimitMB.
void TidyYouTubeAtStart();
// At exit: a stream waiting for its download is dropped, the updater's wait ends, and yt-dlp
// runs still going are ended (with everything they started).
void TidyYouTubeAtExit();
// At the very end of the exit, once nothing plays: the cache is cleared with [YouTube]
// ClearCacheOnExit.
void ClearCacheAtExit();

// Help > Test YouTube playback (command 118): runs yt-dlp --version off the user-interface thread
// and shows what it found.
void TestYouTubePlayback();
// Help > Clear YouTube cache (command 119): asks, clears, says how many files went.
void ClearYouTubeCacheCommand();

// "%.1f MB" of a byte count, locale-free.
std::string MegabytesText(unsigned long long bytes);

}  // namespace kestrel::youtube
