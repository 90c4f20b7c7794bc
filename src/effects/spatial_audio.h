#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "effects/dsp_stage.h"
#include "effects/hrtf_set.h"
#include "effects/partitioned_convolution.h"

// 3D audio (DSP effect 7): the stereo stream rendered for headphones through measured
// head-related impulse responses, by our own partitioned convolution of each virtual speaker.
//
// Binaural mode ("3D Mode" 0) places the left and right channels as two speakers in front, at
// -Width - Rotation and Width - Rotation degrees; both are summed at each ear and scaled by
// 0.707. 5.1 mode upmixes the pair (mid M = (L + R)/2, side S = (L - R)/2) to FL = L, FR = R,
// C = 0.6 M, SL = 0.5 L + S, SR = 0.5 R - S and, with "3D Rear Speaker", RC = 0.9 M, at
// Rotation ∓ Width (gain 0.9), Rotation (0.7), Rotation ∓ F (1.0) with F = 180 - Width/2 with
// the rear speaker and Width/3 + 90 without it, and Rotation + 180 (1.0); the ears' sums are
// scaled by 0.33 (0.38 without the rear speaker). Azimuths are clockwise from the front (-90 is
// the left); "3D Listener X, Y, Z" move the listener (X to the right, Y up, Z back), so each
// speaker's direction is (sin a - X, -Y, -cos a - Z) from the listener.
//
// Blocks of 128 frames: the output lags the input by exactly one block. "3D Blend" mixes the
// rendering with the dry signal delayed by that same block, so the two line up (an undelayed
// dry path would comb-filter against the wet one); at 0 % the stage passes the audio unchanged.
// A change of direction, mode or speaker fades from the old speakers to the new ones over one
// block. The parameters are read from the effect values on every call; the measured responses
// are loaded before the stage is made, so the audio thread never waits, allocates or frees.
namespace kestrel {

class SpatialAudio final : public DspStage {
 public:
  static constexpr int kLatencyFrames = kSpatialBlock;
  static constexpr int kSpeakers = 6;

  SpatialAudio(const EffectValues& values, int sample_rate, int channels,
               std::shared_ptr<const HrtfSet> hrtf);

  void Reset() override;

 private:
  // Which measurement renders each speaker and how loud; inactive speakers have gain 0.
  struct Layout {
    std::array<int, kSpeakers> measurement{};
    std::array<float, kSpeakers> gain{};
    float output_gain = 0.0f;
    bool operator==(const Layout&) const = default;
  };

  void ReadParameters(const EffectValues& values) override;
  void ProcessPiece(float* samples, int frames) override;
  void ProcessBlock();
  Layout LayoutFor(const EffectValues& values) const;
  void Render(const Layout& layout, float* left, float* right);

  std::shared_ptr<const HrtfSet> hrtf_;
  BlockTransform transform_;
  std::vector<InputDelayLine> speakers_;
  std::vector<float> speaker_signal_;  // one block of one speaker's signal
  BlockSpectrum left_spectrum_, right_spectrum_;
  std::vector<float> scratch_;
  std::vector<float> input_left_, input_right_;    // the block being gathered
  std::vector<float> dry_left_, dry_right_;        // the block before it, the delayed dry path
  std::vector<float> output_left_, output_right_;  // the rendered block being played
  std::vector<float> fade_left_, fade_right_;
  int position_ = 0;
  float blend_ = 1.0f;
  bool running_ = false;  // blend was above 0 on the last call
  bool have_layout_ = false;
  Layout layout_;  // what the last block was rendered with
  Layout wanted_;  // what the parameters ask for now
};

// The measured responses for a stream at `sample_rate`, from `configured_path` ([DSPEffects]
// HrtfFile) or, when that is empty, the system's own SOFA file. The last set loaded is kept, so
// a new stream at the same rate starts at once. User-interface thread.
HrtfLoad StartSpatialAudio(const std::string& configured_path, int sample_rate);

}  // namespace kestrel
