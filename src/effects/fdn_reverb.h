#pragma once

#include <array>
#include <vector>

#include "effects/dsp_stage.h"

// One feedback-delay-network reverb under two sets of parameters: the DX8 reverb (ids 7-9) and
// the I3DL2 reverb (ids 10-13).
//
// The network: the input passes a short pre-delay; a tapped delay line takes early reflections
// from it; after the reverb delay the signal goes through up to four allpass diffusers and
// into eight delay lines of mutually prime lengths whose outputs are mixed back into their inputs
// through a Householder matrix (lossless, every line feeds every other). Each line has a gain and
// a one-pole lowpass in its loop, chosen from its length so that the whole tail falls by 60 dB in
// the decay time at low frequencies and in decay time × HF ratio at the HF reference frequency.
// The even lines make the left output, the odd lines the right.
//
// What each setting does to the network:
//   decay_seconds        the gain of each line's loop (longer decay: gains nearer 1)
//   hf_ratio, hf_reference_hz   the lowpass in each loop (a lower ratio darkens the tail sooner)
//   density              the lengths of the eight lines (lower density: shorter lines, fewer
//                        resonances, a more hollow tail)
//   diffusion            the allpass diffusers' coefficient (0: discrete echoes; 1: a smooth wash)
//   reflections_gain, reflections_delay   level and start of the early-reflection taps
//   reverb_gain, reverb_delay             level of the tail and its start after the reflections
//   dry_gain             the untouched input mixed in
namespace kestrel {

class FdnReverb final : public DspStage {
 public:
  struct Settings {
    float dry_gain = 1.0f;
    float reflections_gain = 0.0f;
    float reflections_delay = 0.0f;  // seconds
    float reverb_gain = 0.3f;
    float reverb_delay = 0.0f;       // seconds, after the reflections
    float decay_seconds = 1.0f;
    float hf_ratio = 0.5f;
    float hf_reference_hz = 5000.0f;
    float diffusion = 1.0f;  // 0-1
    float density = 1.0f;    // 0-1
  };

  // The DX8 reverb: input gain 0 dB, Reverb Mix (dB) the tail's level, Reverb Time (ms) the
  // decay, HF Ratio the high-frequency decay; no separate early reflections, full diffusion and
  // density, the dry signal at full level.
  static Settings Dx8FromValues(const EffectValues& values);
  // The I3DL2 reverb: Room (mB) the level of reflections and tail together, the reflections at
  // -2602 mB after 7 ms, the tail at +200 mB 11 ms later, Decay (s), HF ratio 0.83 at 5 kHz,
  // Diffusion and Density (percent); the dry signal at full level.
  static Settings I3dl2FromValues(const EffectValues& values);

  enum class Kind { kDx8, kI3dl2 };
  FdnReverb(Kind kind, const EffectValues& values, int sample_rate, int channels);
  void Reset() override;

 private:
  static constexpr int kLines = 8;
  static constexpr int kDiffusers = 4;
  static constexpr int kReflectionTaps = 6;

  struct DelayLine {
    std::vector<float> buffer;
    int index = 0;
    int length = 1;  // in use, at most buffer.size()
    float gain = 0.0f;
    float lowpass = 0.0f;  // the loop filter's pole
    float state = 0.0f;
  };
  struct Diffuser {
    std::vector<float> buffer;
    int index = 0;
  };

  void ReadParameters(const EffectValues& values) override;
  void ProcessPiece(float* samples, int frames) override;

  const Kind kind_;
  Settings settings_;
  std::vector<float> input_delay_;  // pre-delay, reflections and the reverb delay
  int input_index_ = 0;
  std::array<int, kReflectionTaps> reflection_taps_{};
  int reverb_tap_ = 0;
  std::array<DelayLine, kLines> lines_;
  std::array<Diffuser, kDiffusers> diffusers_;
  float diffusion_coefficient_ = 0.0f;
};

}  // namespace kestrel
