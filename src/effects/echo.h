#pragma once

#include <vector>

#include "effects/dsp_stage.h"

// The echo: each channel is delayed by Echo Delay and mixed back with its dry signal; what
// comes out of the delay is fed back into it at Echo Feedback, so an impulse repeats every delay
// with its level multiplied by the feedback each time. The feedback crosses between the two
// channels of each stereo pair, so echoes of a sound on one side bounce to the other.
//
// Parameters (ids 14-16): Delay (ms), Feedback (percent), Mix (percent): dry level 1 - Mix/100,
// wet level Mix/100.
namespace kestrel {

class Echo final : public DspStage {
 public:
  struct Settings {
    float dry = 1.0f;
    float wet = 0.0f;
    float feedback = 0.0f;
    float delay_seconds = 0.3f;
  };
  static Settings FromValues(const EffectValues& values);

  Echo(const EffectValues& values, int sample_rate, int channels);
  void Reset() override;

 private:
  void ReadParameters(const EffectValues& values) override;
  void ProcessPiece(float* samples, int frames) override;

  std::vector<float> buffer_;  // interleaved, one frame per slot
  int slots_ = 0;
  int write_ = 0;
  int delay_ = 1;  // frames
  Settings settings_;
};

}  // namespace kestrel
