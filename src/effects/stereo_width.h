#pragma once

#include "effects/dsp_stage.h"

// Stereo width (id 26, 0-200 %): with w = width/100, every frame becomes mid ± w × side, where
// mid = (L + R)/2 and side = (L - R)/2. 100 % leaves the samples exactly as they are, 0 makes the
// sound mono, 200 % doubles the side signal. Other than stereo channels pass unchanged. The value
// is read on every call.
namespace kestrel {

class StereoWidth final : public DspStage {
 public:
  StereoWidth(const EffectValues& values, int sample_rate, int channels)
      : DspStage(values, sample_rate, channels) {
    ReadOnEveryCall();
  }

 private:
  void ReadParameters(const EffectValues& values) override;
  void ProcessPiece(float* samples, int frames) override;
  float width_ = 1.0f;
};

}  // namespace kestrel
