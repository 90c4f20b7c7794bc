#pragma once

#include <filesystem>
#include <memory>
#include <string>

// The encoders that write a recording: WAV (our own writer), MP3 (LAME), Ogg Vorbis
// (libvorbisenc) and FLAC (libFLAC). Each is written as it goes, so a recording cut short by a
// crash or power loss plays up to about the last second written.
namespace kestrel {

enum class RecordingFormat { kWav = 0, kMp3 = 1, kOgg = 2, kFlac = 3 };

class FileEncoder {
 public:
  virtual ~FileEncoder() = default;
  // Creates the file (never over an existing one) and writes its header. False when the file
  // cannot be made or the encoder refuses the format; `error` then says why.
  virtual bool Open(const std::filesystem::path& path, int sample_rate, int channels,
                    int bitrate_kbps, std::string* error) = 0;
  // Encodes interleaved float frames. False after a write error.
  virtual bool Write(const float* samples, int frames) = 0;
  // About once a second: puts what was encoded on the disk in a form a player reads (the WAV
  // header's sizes, an Ogg page).
  virtual void Checkpoint() = 0;
  // Flushes the encoder and closes the file. False when anything failed to be written.
  virtual bool Close() = 0;
};

std::unique_ptr<FileEncoder> MakeFileEncoder(RecordingFormat format);

}  // namespace kestrel
