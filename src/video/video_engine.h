#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// The video engine: one libmpv player for the whole process, rendering into the main window's
// video surface. It is created on the first video and kept until exit; an event thread mirrors
// the position, duration, pause, idle and end-of-file state, and reports the end of a file once.
// Commands and property writes come from the user-interface thread; every operation does
// nothing (or answers false, empty or 0) while the player does not exist.
namespace kestrel::video {

// What the player is started with beside its fixed options.
struct StartOptions {
  std::int64_t window_id = 0;     // the native window to render into; 0: none (mpv's own window)
  std::string ytdl_path;          // the yt-dlp program, empty when unknown
  bool null_audio = false;        // no sound card: mpv's audio goes to its null output too
};

// Whether libmpv can be used: loads it on the first question and keeps the answer.
bool IsVideoEngineAvailable();
// Why it could not be loaded; empty when it could, or when no reason was given.
std::string VideoEngineLoadError();

// Loads libmpv and makes the player on a thread of its own, before the window exists: called at
// start when a video is among the files given, so the first picture comes sooner. The window and
// the audio output are given to it by StartVideoEngine; everything else waits for it.
void PrepareVideoEngine(const StartOptions& options);

// Creates, configures and initialises the player and starts the event thread. True at once when
// it already runs; false when libmpv cannot be loaded or refuses to start (the next call tries
// again).
bool StartVideoEngine(const StartOptions& options);
bool IsVideoEngineStarted();
// Ends the event thread (waiting 3 s at most) and destroys the player. At exit.
void ShutdownVideoEngine();

// Called on the event thread when the loaded file reaches its end: once per end, however mpv
// reports it. Installed by the player before the first video; nullptr removes it.
void SetEndOfFileHandler(std::function<void()> handler);
// Called on the event thread when mpv accepted a file but could not play it (corrupt, no
// decodable stream, an address that does not answer). nullptr removes it.
void SetPlaybackFailureHandler(std::function<void()> handler);

// Called on the event thread whenever the mirrored pause, idle, end-of-file or duration state
// changes, whoever changed it (a command, or mpv itself: a file that starts, fails or reaches its
// end), so the window can look again at what stands still. nullptr removes it.
void SetStateChangeHandler(std::function<void()> handler);

// Loads a file or address; false when mpv refused it.
bool LoadMedia(const std::string& path_or_url);
void PauseMedia();
void ResumeMedia();
void TogglePauseMedia();
void SeekRelative(double seconds);
void SeekAbsolute(double seconds);
// Stops and unloads: the player goes idle, position and duration 0.
void StopMedia();
void SetVolume(double factor);  // 1.0 is 100 %
void SetMute(bool muted);
void SetAudioOnly(bool audio_only);

// The mirrored state.
double PositionSeconds();
double DurationSeconds();
bool IsPaused();   // a file is loaded and paused
bool IsPlaying();  // a file is loaded and plays
bool IsAtEnd();    // a file is loaded and has reached its end (kept open there)
std::string MediaTitle();

// Low-level access for the engine's commands (subtitles, tracks, aspect, screenshot). Each
// answers false or empty without a player.
bool RunCommand(std::initializer_list<const char*> words);
std::string PropertyText(const char* name);  // empty when mpv has no value
bool SetPropertyText(const char* name, const char* value);

// Tests: options set after the fixed ones (vo=null, ao=null...), replacing those of the same name.
void SetOptionOverridesForTesting(std::vector<std::pair<std::string, std::string>> overrides);
// Tests: the options the last start set, in order, as name=value.
std::vector<std::string> StartedOptionsForTesting();

}  // namespace kestrel::video
