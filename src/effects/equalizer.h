#pragma once

#include <array>

#include "effects/dsp_stage.h"

// The EQ: a preamp and three peaking bands (bass, mid, treble), each a stage of its own in the
// chain so each can be made and removed like the others.
namespace kestrel {

// The preamp: every sample times 10^(EQ Preamp/20) (id 17, dB). At 0 dB the samples are left
// exactly as they are.
class EqPreamp final : public DspStage {
 public:
  EqPreamp(const EffectValues& values, int sample_rate, int channels)
      : DspStage(values, sample_rate, channels) {}

 private:
  void ReadParameters(const EffectValues& values) override;
  void ProcessPiece(float* samples, int frames) override;
  float gain_ = 1.0f;
};

// One peaking band: a second-order filter (the audio-EQ cookbook's peaking EQ) 2.5 octaves wide
// that raises or lowers the frequencies around its centre by the band's gain (ids 18-20, dB) and
// leaves the rest. The centre is fixed when the band is made, and held below 0.45 × the sample
// rate, since a centre at or above the Nyquist frequency makes the filter unstable. At 0 dB the
// samples are left exactly as they are.
class EqBand final : public DspStage {
 public:
  static constexpr float kBandwidthOctaves = 2.5f;
  // `gain_id` is 18, 19 or 20.
  EqBand(const EffectValues& values, int sample_rate, int channels, int gain_id, float centre_hz);
  void Reset() override;

  float centre_hz() const { return centre_hz_; }
  // The centre actually used at `sample_rate`.
  static float UsableCentre(float centre_hz, int sample_rate);

 private:
  static constexpr int kMaxChannels = 8;
  void ReadParameters(const EffectValues& values) override;
  void ProcessPiece(float* samples, int frames) override;

  const int gain_id_;
  const float centre_hz_;
  float gain_db_ = 0.0f;
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  std::array<double, kMaxChannels> z1_{}, z2_{};
};

}  // namespace kestrel
