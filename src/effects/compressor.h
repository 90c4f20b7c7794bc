#pragma once

#include "effects/dsp_stage.h"

// The compressor. A peak detector follows the loudest channel of each frame: it jumps up to a
// new peak at once and falls back over the release time. Above the threshold the level is
// reduced by (level - threshold) × (1 - 1/ratio) dB; the reduction grows towards a new, larger
// target over the attack time and shrinks as the detector falls. The output gain is added last.
// All channels get the same gain, so the stereo image stays where it is.
//
// Parameters (ids 21-25): Threshold (dB), Ratio (:1), Attack (ms), Release (ms), Gain (dB).
namespace kestrel {

class Compressor final : public DspStage {
 public:
  struct Settings {
    float threshold_db = -20.0f;
    float ratio = 4.0f;
    float attack_ms = 20.0f;
    float release_ms = 200.0f;
    float gain_db = 0.0f;
  };
  static Settings FromValues(const EffectValues& values);

  Compressor(const EffectValues& values, int sample_rate, int channels)
      : DspStage(values, sample_rate, channels) {}
  void Reset() override;

  // The reduction in dB applied to the last frame processed (0 when below the threshold).
  float reduction_db() const { return reduction_db_; }

 private:
  void ReadParameters(const EffectValues& values) override;
  void ProcessPiece(float* samples, int frames) override;

  Settings settings_;
  float threshold_ = 0.1f;     // linear
  float slope_ = 0.75f;        // 1 - 1/ratio
  float attack_coefficient_ = 0.0f;
  float release_coefficient_ = 0.0f;
  float makeup_ = 1.0f;
  float envelope_ = 0.0f;
  float reduction_db_ = 0.0f;
};

}  // namespace kestrel
