/*
 * The audio thread pushes samples into a fixed-size SampleQueue, and EncodeLoop, on the writer's
 * own thread, pops and encodes them. Checkpoints are taken at least once a second. Finish sets
 * finishing_, waits for that thread to drain the queue and close the file, and then reports
 * through ended_ whether nothing was dropped or failed.
 */
#include "recording/recording_writer.h"

#include <chrono>
#include <vector>

namespace kestrel {
namespace {
constexpr int kQueueSeconds = 8;
constexpr auto kPollPeriod = std::chrono::milliseconds(20);
}  // namespace

RecordingWriter::RecordingWriter(std::unique_ptr<FileEncoder> encoder, int sample_rate,
                                 int channels, std::function<void(bool)> ended)
    : encoder_(std::move(encoder)),
      sample_rate_(sample_rate),
      channels_(channels),
      ended_(std::move(ended)),
      queue_(static_cast<std::size_t>(kQueueSeconds) * sample_rate * channels) {
  // thread_ is declared last, so every member it uses is initialised before the loop starts.
  thread_ = std::thread([this] { EncodeLoop(); });
}

RecordingWriter::~RecordingWriter() { Finish(); }

void RecordingWriter::Write(const float* samples, int frames, int channels, int sample_rate) {
  // Audio of another rate or channel count is ignored, and it is not counted as dropped.
  if (channels != channels_ || sample_rate != sample_rate_ || frames <= 0) return;
  const std::size_t count = static_cast<std::size_t>(frames) * channels;
  // Push returns how many samples it took. If 1000 stereo samples arrive and 600 fit, 200 frames
  // are counted as dropped.
  const std::size_t queued = queue_.Push(samples, count);
  if (queued < count) {
    dropped_frames_.fetch_add(static_cast<std::int64_t>((count - queued) / channels),
                              std::memory_order_relaxed);
  }
}

void RecordingWriter::EncodeLoop() {
  // Each pop takes up to a tenth of a second: at 44100 Hz stereo, that is 4411 frames, or 8822
  // samples.
  std::vector<float> chunk(static_cast<std::size_t>(sample_rate_ / 10 + 1) * channels_);
  std::int64_t since_checkpoint = 0;
  auto last_checkpoint = std::chrono::steady_clock::now();
  for (;;) {
    // Read the flag first: what was queued before it was set is taken below.
    const bool last_round = finishing_.load(std::memory_order_acquire);
    for (;;) {
      const std::size_t got = queue_.Pop(chunk.data(), chunk.size());
      if (got == 0) break;
      const int frames = static_cast<int>(got / channels_);
      // After a failure the queue is still emptied, so it keeps draining, but nothing more is
      // encoded.
      if (!write_failed_ && !encoder_->Write(chunk.data(), frames)) write_failed_ = true;
      since_checkpoint += frames;
    }
    // What was encoded reaches the disk at least once a second, of audio or of time.
    const auto now = std::chrono::steady_clock::now();
    // A checkpoint is taken after a second of audio (for example 44100 frames at 44100 Hz), or
    // after a second of time if any frames came in. Idle rounds never checkpoint.
    if (since_checkpoint >= sample_rate_ ||
        (since_checkpoint > 0 && now - last_checkpoint >= std::chrono::seconds(1))) {
      encoder_->Checkpoint();
      since_checkpoint = 0;
      last_checkpoint = now;
    }
    if (last_round) break;
    std::this_thread::sleep_for(kPollPeriod);
  }
  // The file is closed on the encoder thread, before Finish's join returns.
  const bool closed = encoder_->Close();
  write_failed_ = write_failed_ || !closed;
}

// finished_ makes a second call, including the one from the destructor, do nothing, so ended_ runs
// at most once.
void RecordingWriter::Finish() {
  if (finished_) return;
  finished_ = true;
  finishing_.store(true, std::memory_order_release);
  if (thread_.joinable()) thread_.join();
  // Read after join, so the values the encoder thread wrote are seen. The recording counts as
  // complete only with no failed write and no dropped frame.
  if (ended_) ended_(!write_failed_ && dropped_frames_.load() == 0);
}

}  // namespace kestrel
