/*
 * Starts and stops the single process-wide recording, whose state is kept in one RecordingState.
 * ToggleRecording opens an encoder (falling back to WAV once), wraps it in a RecordingWriter, and
 * inserts that writer as a tap in the playing stream's chain. When the writer finishes, it posts
 * kMsgRecordingEnded with the recording's number. OnRecordingEnded then clears the state, but only
 * when that number is the running one, so a message from a recording that was already stopped
 * changes nothing.
 */
#include "recording/recording.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "audio/audio.h"
#include "base/message_box.h"
#include "base/post_to_ui.h"
#include "base/ui_messages.h"
#include "diag/logger.h"
#include "i18n/translate.h"
#include "player/player_state.h"
#include "recording/file_encoder.h"
#include "recording/recording_name.h"
#include "recording/recording_writer.h"
#include "speech/speech.h"
#include "storage/settings.h"

namespace kestrel {
namespace {

// recording and encoder are set together when a tap starts, and are cleared together by EndRunning
// or OnRecordingEnded.
struct RecordingState {
  bool recording = false;
  audio::Handle encoder = 0;
  // Goes up by one for each recording that actually starts. The end message carries it so that
  // stale messages can be told apart.
  std::uint64_t number = 0;  // of the recording running (or last run)
};

RecordingState& State() {
  static RecordingState state;
  return state;
}

// The warning shown when an encoder other than WAV cannot start.
const char* FallbackText(RecordingFormat format) {
  switch (format) {
    case RecordingFormat::kMp3: return "MP3 encoding failed.\nFalling back to WAV format.";
    case RecordingFormat::kOgg: return "OGG encoding failed.\nFalling back to WAV format.";
    case RecordingFormat::kFlac: return "FLAC encoding failed.\nFalling back to WAV format.";
    case RecordingFormat::kWav: break;
  }
  return "";
}

std::tm LocalNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// Opens an encoder for the file of `format` in `folder`; null when it cannot start.
std::unique_ptr<FileEncoder> OpenEncoder(RecordingFormat format, const std::filesystem::path& folder,
                                         const audio::ChannelInfo& info, int* error_number) {
  const Settings& settings = TheSettings();
  // The format's integer value is what RecordingExtension maps: 1 gives .mp3, 2 .ogg, 3 .flac.
  const std::string name = RecordingFileName(settings.recording_template, static_cast<int>(format), LocalNow());
  const std::filesystem::path path = UnusedPath(folder, name);
  std::unique_ptr<FileEncoder> encoder = MakeFileEncoder(format);
  std::string why;
  // Cleared so that *error_number reflects only this Open. It stays 0 when Open fails without
  // setting errno.
  errno = 0;
  if (encoder->Open(path, info.sample_rate, info.channels, settings.recording_bitrate, &why)) {
    LogFormat("RECORD", "recording to %s", path.string().c_str());
    return encoder;
  }
  *error_number = errno;
  LogFormat("RECORD", "cannot record to %s: %s", path.string().c_str(), why.c_str());
  return nullptr;
}

// The state is cleared before StopEncoder. The end message the writer then posts finds recording
// false, so OnRecordingEnded does not announce the stop a second time.
void EndRunning(RecordingState& state) {
  const audio::Handle encoder = state.encoder;
  state.recording = false;
  state.encoder = 0;
  // Encodes what is still queued and closes the file before it returns.
  audio::StopEncoder(encoder);
  Speak(Translate("Recording stopped"));
}

}  // namespace

void ToggleRecording() {
  RecordingState& state = State();
  if (state.recording) {
    EndRunning(state);
    return;
  }
  const audio::Handle stream = ThePlayerState().output_stream;
  if (stream == 0) {
    Speak(Translate("Nothing to record"));
    return;
  }
  const Settings& settings = TheSettings();
  const std::filesystem::path folder = RecordingFolder(settings.recording_path);
  std::error_code ignored;  // a folder that cannot be made fails the encoder below
  std::filesystem::create_directories(folder, ignored);

  audio::ChannelInfo info;
  if (!audio::GetInfo(stream, &info) || info.sample_rate <= 0 || info.channels <= 0) {
    Speak(Translate("Cannot get stream info"));
    return;
  }
  // Any setting outside 1 to 3 means WAV: 7 or -1 both give 0.
  auto format = static_cast<RecordingFormat>(
      settings.recording_format >= 1 && settings.recording_format <= 3 ? settings.recording_format : 0);
  int error_number = 0;
  std::unique_ptr<FileEncoder> encoder = OpenEncoder(format, folder, info, &error_number);
  // The fallback happens at most once. When WAV fails too, encoder stays null and the error box
  // below is shown.
  if (!encoder && format != RecordingFormat::kWav) {
    ShowMessageBox({Translate(FallbackText(format)), "Kestrel", MessageIcon::Warning});
    format = RecordingFormat::kWav;
    encoder = OpenEncoder(format, folder, info, &error_number);
  }
  audio::Handle tap = 0;
  // Stored only after the tap starts, so a failed start does not use up the number.
  const std::uint64_t number = state.number + 1;
  if (encoder) {
    auto writer = std::make_unique<RecordingWriter>(
        std::move(encoder), info.sample_rate, info.channels, [number](bool complete) {
          PostToUi(kMsgRecordingEnded, number, complete ? 1 : 0);
        });
    tap = audio::StartEncoderInChain(stream, std::move(writer), kRecordingTapPriority);
    // The recording's own error number is replaced by the audio layer's.
    if (tap == 0) error_number = static_cast<int>(audio::LastError());
  }
  if (tap == 0) {
    char text[256];
    std::snprintf(text, sizeof text, Translate("Failed to start recording (error %d)").c_str(), error_number);
    ShowMessageBox({text, "Kestrel", MessageIcon::Error});
    return;
  }
  state.recording = true;
  state.encoder = tap;
  state.number = number;
  Speak(Translate("Recording started"));
}

void StopRecording() {
  RecordingState& state = State();
  if (state.recording) EndRunning(state);
}

bool IsRecording() { return State().recording; }

// The box about an incomplete file is shown even for a stale number, because that file is still
// damaged.
bool OnRecordingEnded(std::uint64_t number, bool complete) {
  if (!complete) {
    ShowMessageBox({Translate("The recording could not be written whole: the disk may be full or "
                              "too slow."),
                    "Kestrel", MessageIcon::Error});
  }
  RecordingState& state = State();
  // A number from an earlier recording, or a stop that EndRunning already handled, leaves the
  // state alone.
  if (!state.recording || number != state.number) return false;
  // The stream, and the encoder with it, is gone: the file is already closed.
  state.recording = false;
  state.encoder = 0;
  Speak(Translate("Recording stopped"));
  return true;
}

}  // namespace kestrel
