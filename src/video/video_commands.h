#pragma once

#include <string>

// What the user asks of a playing video beyond transport: subtitles, audio tracks, the aspect
// ratio and screenshots. Each says what it did in the active language; without a player each
// does nothing. User-interface thread only.
namespace kestrel::video {

// The next audio track, spoken "Audio: " with its title, else its language; nothing is said for
// a track with neither (or when the cycle reaches "no audio").
void CycleAudioTrack();
// The next subtitle track: "Subtitle: " with its title or language, or "Subtitles off".
void CycleSubtitles();
void SubtitlesOff();
// Asks for a subtitle file and adds it: "Subtitle loaded" or "Failed to load subtitle".
void LoadSubtitleFile();
// Auto, 4:3, 16:9, 16:10, 2.35:1, then Auto again: "Aspect: " and the label. The first use
// selects 4:3.
void CycleAspectRatio();
// Saves the picture shown into the user's Pictures folder: "Screenshot saved" only when mpv
// saved it, else "Screenshot failed".
void TakeScreenshot();

// The label spoken for the selected track of `kind` ("audio", "sub"): its title, else its
// language; empty when none is selected or it has neither.
std::string SelectedTrackLabel(const char* kind);

// Tests and a new player: the aspect cycle starts again at Auto.
void ResetAspectCycle();

}  // namespace kestrel::video
