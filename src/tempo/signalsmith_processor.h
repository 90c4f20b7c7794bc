#pragma once

#include <memory>
#include <vector>

#include "tempo/buffered_tempo_processor.h"
#include "tempo/stretch_engine.h"

namespace kestrel {

// The high-quality processor: pulls 1024 frames at a time from the source, has the spectral
// engine stretch them to the requested ratio and shift their pitch, and queues the result for
// the played stream. Its engine settings come from [Signalsmith] Preset and TonalityLimit.
class SignalsmithProcessor final : public BufferedTempoProcessor {
 public:
  static constexpr int kRefillFrames = 1024;
  static constexpr double kMinimumRatio = 0.1;
  static constexpr double kMaximumRatio = 10;

  // The STFT of each [Signalsmith] Preset, in thousandths of the sample rate.
  struct Preset {
    int block_per_mille;
    int interval_per_mille;
    bool split;
  };
  static constexpr Preset kPresets[] = {
      {120, 30, false},  // 0 "Default (higher quality)": 120 ms windows, 30 ms hop
      {100, 40, true},   // 1 "Cheaper (lower CPU)": 100 ms windows, 40 ms hop, split
  };

  // Without an engine, our own spectral engine.
  explicit SignalsmithProcessor(std::unique_ptr<StretchEngine> engine = nullptr);
  ~SignalsmithProcessor() override { Destroy(); }

  int GetAlgorithm() const override { return kTempoAlgorithmSignalsmith; }

  // The tonality limit handed to the engine: TonalityLimit / sample rate, 0 for its default.
  static float TonalityFraction(int tonality_limit_hz, float sample_rate);

 private:
  bool StartStretcher() override;
  void AfterStart() override;
  void StopStretcher() override;
  void RestartStretcherAfterSeek() override;
  void ApplyParameters() override;
  Refilled Refill() override;

  void SetTransposition();
  // Stretches the first `input_frames` of read_buffer_ into `output_frames`; queued when `keep`.
  void RunEngine(int input_frames, int output_frames, bool keep);
  // Plays out what the engine still holds once the source has ended.
  void PlayOutTail();

  std::unique_ptr<StretchEngine> engine_;
  bool started_ = false;
  std::int64_t engine_origin_ = 0;  // the source frame of the engine's first input
  std::vector<std::vector<float>> inputs_, outputs_;
  std::vector<const float*> input_pointers_;
  std::vector<float*> output_pointers_;
  std::vector<float> interleaved_;
};

}  // namespace kestrel
