#pragma once

#include <cstdint>

// Recording what plays (key R, the scheduler): the heard stream is tapped after its effects and
// before its volume, and written to a file in the recording folder as WAV, MP3, Ogg Vorbis or
// FLAC ([Recording] Format), named from [Recording] Template. User-interface thread only; the
// caller refreshes the status line after each of these.
namespace kestrel {

// Where the tap sits in the stream's chain: after the effects (priority 0), before the volume.
inline constexpr int kRecordingTapPriority = -1000;

// R: stops a running recording ("Recording stopped"), or starts one on the current output
// stream ("Recording started"). With nothing playing: "Nothing to record". When the chosen
// encoder cannot start, a warning box names the format and the recording is made as WAV; when no
// file can be written at all, an error box says so.
void ToggleRecording();

// Stops a running recording and says so; nothing otherwise. At shutdown and by the scheduler.
void StopRecording();

bool IsRecording();

// The main window's answer to kMsgRecordingEnded: when the recording `number` is the one running
// (its stream was freed under it: a new item, a device switch, the end of a station), the
// recording is over: "Recording stopped" is said and R starts a new one. A file that could not
// be written whole is reported in a message box. Returns true when the recording state changed.
bool OnRecordingEnded(std::uint64_t number, bool complete);

}  // namespace kestrel
