#pragma once

#include <vector>

#include "effects/dsp_stage.h"

// The Freeverb reverb (Jezar's public-domain design): per side eight lowpass-feedback comb
// filters in parallel, then four allpass filters in series; the right side's delays are 23
// samples longer so the two sides decorrelate.
//
// Parameters (ids 4-6, percent): Mix sets the dry level 1 - Mix/100 and the wet level
// 3 × Mix/100; Room sets the combs' feedback (0.7 + 0.28 × Room/100, so the tail lengthens with
// the room); Damp sets the lowpass in each comb's loop (0.4 × Damp/100 of each pass is the
// previous output), so high frequencies die away sooner. The stereo width of the wet signal is 1.
namespace kestrel {

class Freeverb final : public DspStage {
 public:
  struct Settings {
    float dry = 1.0f;   // 0-1
    float wet = 0.0f;   // 0-3
    float room = 0.5f;  // 0-1
    float damp = 0.5f;  // 0-1
    float width = 1.0f; // 0-1
  };
  // The mapping from the effect values (Reverb Mix, Room, Damp).
  static Settings FromValues(const EffectValues& values);

  Freeverb(const EffectValues& values, int sample_rate, int channels);
  void Reset() override;

 private:
  struct Comb {
    std::vector<float> buffer;
    int index = 0;
    float store = 0.0f;
  };
  struct Allpass {
    std::vector<float> buffer;
    int index = 0;
  };
  struct Side {
    Comb combs[8];
    Allpass allpasses[4];
    // The side's wet output for `frames` inputs into `out`, one filter at a time over the whole
    // piece so each filter's state stays in registers.
    void Run(const float* input, float* out, int frames, float feedback, float damp1, float damp2);
  };

  void ReadParameters(const EffectValues& values) override;
  void ProcessPiece(float* samples, int frames) override;

  Side sides_[2];
  std::vector<float> input_, wet_left_, wet_right_;  // one piece each
  Settings settings_;
  float feedback_ = 0.0f, damp1_ = 0.0f, damp2_ = 1.0f, wet1_ = 0.0f, wet2_ = 0.0f;
};

}  // namespace kestrel
