#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "audio/audio.h"
#include "tempo/output_timeline.h"
#include "tempo/tempo_processor.h"

namespace kestrel {

// What the Speedy and spectral processors share: they pull the decoding source themselves, run
// it through their own stretcher and keep what it made in a FIFO that the played stream takes
// from. The played stream reports the media's time (each piece of output remembers the source
// it came from), so the heard position, seeks and lengths are in source seconds as with
// SoundTouch. The source channel stays the opener's.
//
// Threads: the played stream's reads run on the audio layer's update thread, every operation on
// the user-interface thread; one mutex guards the stretcher, the FIFO and the values.
class BufferedTempoProcessor : public TempoProcessor {
 public:
  BufferedTempoProcessor() = default;
  BufferedTempoProcessor(const BufferedTempoProcessor&) = delete;
  BufferedTempoProcessor& operator=(const BufferedTempoProcessor&) = delete;

  audio::Handle Create(audio::Handle source, float source_sample_rate) override;
  void Destroy() override;

  void SetTempo(float percent) override;
  void SetPitch(float semitones) override;
  void SetRate(float factor) override;
  float GetTempo() const override;
  float GetPitch() const override;
  float GetRate() const override;

  bool IsActive() const override { return stream_ != 0; }

  double GetLengthSeconds() const override;
  double GetPositionSeconds() const override;
  void SetPositionSeconds(double seconds) override;

  audio::Handle GetSourceChannel() const override { return source_; }

  // What the played stream asks; public for it, not for callers.
  std::int64_t ReadOutput(float* out, std::int64_t frames);
  bool SeekSourceFrame(std::int64_t frame);
  double NextSourceSeconds() const { return next_source_seconds_.load(); }

 protected:
  enum class Refilled { kSome, kWaiting, kEnded };
  struct SourceRead {
    std::int64_t frames = 0;
    bool ended = false;  // the source has nothing more (or failed)
  };

  // With the lock held. Builds the stretcher for `channels_` at `sample_rate_` and the stored
  // values; false when it cannot.
  virtual bool StartStretcher() = 0;
  // Runs once the stretcher is started and before the stream exists (spectral priming).
  virtual void AfterStart() {}
  virtual void StopStretcher() = 0;
  // The stretcher forgets everything it holds; the source now stands at `source_frame_`.
  virtual void RestartStretcherAfterSeek() = 0;
  // Hands the stored tempo, pitch and rate to the stretcher.
  virtual void ApplyParameters() = 0;
  // Reads more of the source, stretches it and appends to the FIFO (AppendOutput).
  virtual Refilled Refill() = 0;

  // Reads up to `frames` frames of the source into read_buffer_ (sized for them). A read of 0
  // frames from a stream that is only waiting for the network is not its end.
  SourceRead ReadSource(std::int64_t frames);
  // Appends stretched frames to the FIFO.
  void AppendSamples(const float* interleaved, std::int64_t frames);
  // Says that `output_frames` of output (appended now or later) stand for `source_frames` of
  // source from `source_start` (frames).
  void AppendTimeline(double source_start, double source_frames, double output_frames);
  // The stretch factor the stored values ask for: (tempo + 100) / 100 × rate.
  double RequestedSpeed() const { return (tempo_ + 100.0) / 100.0 * rate_; }

  mutable std::mutex mutex_;
  audio::Handle source_ = 0;
  audio::Handle stream_ = 0;
  float sample_rate_ = 44100.0f;
  int channels_ = 2;
  float tempo_ = 0.0f;
  float pitch_ = 0.0f;
  float rate_ = 1.0f;
  bool ended_ = false;
  std::int64_t source_frame_ = 0;  // the source frame the next read returns
  std::vector<float> read_buffer_;

 private:
  std::vector<float> fifo_;
  std::size_t fifo_read_ = 0;  // samples of fifo_ already handed on
  OutputTimeline timeline_;
  std::atomic<double> next_source_seconds_{0};
  void PublishPosition();
};

}  // namespace kestrel
