#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "audio/audio.h"
#include "recording/file_encoder.h"
#include "recording/sample_queue.h"

// The tap that records a stream: the audio thread hands what it hears to a queue, and a thread
// of the recording's own encodes it into the file, so a slow disk or encoder never holds up
// playback. What does not fit in the queue (eight seconds of audio) is dropped and counted.
namespace kestrel {

class RecordingWriter final : public audio::EncoderSink {
 public:
  // Takes over an encoder whose file is open for `sample_rate` and `channels`. `ended` is called
  // on the thread that finishes the writer (see Finish), after the file is closed, with whether
  // every sample reached the file.
  RecordingWriter(std::unique_ptr<FileEncoder> encoder, int sample_rate, int channels,
                  std::function<void(bool complete)> ended);
  ~RecordingWriter() override;

  // The audio thread: queues the samples (never blocks).
  void Write(const float* samples, int frames, int channels, int sample_rate) override;
  // The recording stopped or its stream was freed: everything queued is encoded, the file closed.
  void Finish() override;

  std::int64_t dropped_frames() const { return dropped_frames_.load(); }

 private:
  void EncodeLoop();

  std::unique_ptr<FileEncoder> encoder_;
  const int sample_rate_;
  const int channels_;
  std::function<void(bool)> ended_;
  SampleQueue queue_;
  std::atomic<bool> finishing_{false};
  std::atomic<std::int64_t> dropped_frames_{0};
  bool write_failed_ = false;
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace kestrel
