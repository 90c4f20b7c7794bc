#pragma once

#include <complex>
#include <cstddef>
#include <memory>
#include <vector>

#include "effects/dsp_stage.h"

struct AVTXContext;

// Center cancel (id 27, -100 to 100 %), stereo channels only.
//
// Below 0 it narrows the sides towards the mono mix: with b = 1 + amount, each channel becomes
// mid + (channel - mid) × b, so -100 % is mono.
//
// Above 0 it removes what sounds in the middle (a voice mixed equally to both sides). The signal
// is cut into frames of 4096 samples every 1024 (Hann window), both channels are taken to the
// frequency domain, and in each bin the part common to both sides (mid) is scaled down by how
// much the bin looks centred: its mid share of the level and how nearly its two sides are in
// phase. Frames are windowed again on the way back and overlap-added with the gain that makes
// the overlapping windows sum to exactly one, so what is not centred keeps its level. The output
// lags the input by 4095 frames (silence at first). The buffers are made fresh for each stream,
// and cleared after a seek, so nothing of an earlier place or item is heard again.
//
// At 0 the samples pass untouched. The value is read on every call.
namespace kestrel {

class CenterCancel final : public DspStage {
 public:
  static constexpr int kFrameLength = 4096;
  static constexpr int kHop = kFrameLength / 4;
  static constexpr int kLatencyFrames = kFrameLength - 1;

  CenterCancel(const EffectValues& values, int sample_rate, int channels);
  ~CenterCancel() override;
  void Reset() override;

 private:
  using Complex = std::complex<float>;

  void ReadParameters(const EffectValues& values) override;
  void ProcessPiece(float* samples, int frames) override;
  void ProcessFrame();
  void ChangeBin(int k, float amount);
  void ChangeFourBins(int k, float amount);

  float amount_ = 0.0f;
  bool removing_ = false;  // the last call removed the centre (its buffers are in use)
  std::vector<float> window_;
  std::vector<float> synthesis_;  // window × the overlap-add normalisation
  std::vector<float> input_left_, input_right_;  // rings of N samples
  int input_write_ = 0;  // where the next sample goes; the oldest one when the ring is full
  int input_count_ = 0;
  std::vector<float> output_left_, output_right_;  // accumulators of 2N samples
  int read_position_ = 0;
  int ready_ = 0;
  // FFmpeg's transforms, which want buffers aligned for its SIMD code.
  Complex* spectrum_ = nullptr;
  Complex* work_ = nullptr;
  AVTXContext* forward_ = nullptr;
  AVTXContext* inverse_ = nullptr;
  void (*forward_fn_)(AVTXContext*, void*, void*, std::ptrdiff_t) = nullptr;
  void (*inverse_fn_)(AVTXContext*, void*, void*, std::ptrdiff_t) = nullptr;
};

}  // namespace kestrel
