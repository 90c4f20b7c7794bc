#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "effects/dsp_stage.h"
#include "effects/partitioned_convolution.h"
#include "effects/tail_convolution.h"

// The convolution reverb (DSP effect 6): the playing stereo stream convolved with a recorded
// impulse response the user chose, mixed with the dry signal by "Conv Mix" (id 28) and raised or
// lowered by "Conv Gain" (id 29).
//
// Blocks of 1024 frames, transforms of 2048, partitions of one block for the start of the
// response and longer ones, worked on a share per block, for the rest (tail_convolution.h); the
// wet signal lags the dry one by exactly one block. With m = mix/100 and g the gain, every frame
// becomes g·wet·m + dry·(1 - m), so 0 % is the dry signal untouched. A mono response drives
// both sides alike; of a response with more channels the first two are used.
//
// The response is loaded once for the process (loaded_impulse_response.h) and taken to the
// stream's rate when a stream needs it. Everything a running stage
// convolves with is built on the user-interface thread and handed over whole: the audio thread
// swaps it in at a block boundary, fading from the old response to the new one over that block,
// and hands the old one back to be freed on the user-interface thread. The audio thread never
// allocates, frees or waits.
namespace kestrel {

inline constexpr int kConvolutionBlock = 1024;

// One response at one rate, transformed into partitions; shared by every state made from it.
struct ConvolutionKernel {
  int sample_rate = 0;
  PartitionedFilter left, right;   // the head: partitions of one block
  std::vector<TailSegment> tail;   // the rest, in longer partitions
  std::size_t Bytes() const;
};

// The kernel of a response of `frames` frames per side, its tail cut in segments of `tail_blocks`.
std::shared_ptr<const ConvolutionKernel> MakeConvolutionKernel(
    const float* left, const float* right, int frames, int sample_rate,
    const std::vector<int>& tail_blocks = TailBlocks(kConvolutionBlock));

// What one stage convolves with: the kernel and the delay lines sized for it.
struct ConvolutionState {
  explicit ConvolutionState(std::shared_ptr<const ConvolutionKernel> made_from);
  std::shared_ptr<const ConvolutionKernel> kernel;
  InputDelayLine left_in, right_in;
  BlockSpectrum spectrum;
  std::vector<std::unique_ptr<TailSegmentRun>> tail;  // one per kernel segment
  void Clear();
  // The memory this state takes beside its kernel.
  std::size_t Bytes() const;
};

class ConvolutionReverb final : public DspStage {
 public:
  ConvolutionReverb(const EffectValues& values, int sample_rate, int channels);
  ~ConvolutionReverb() override;

  // User-interface thread: the state to convolve with from the next block on (a state offered
  // before and not yet taken is dropped). Also frees what the audio thread has handed back.
  void Offer(std::unique_ptr<ConvolutionState> state);
  // User-interface thread: frees a state the audio thread has finished with, if any.
  void ReclaimRetired();

  // After a seek: nothing of the old place rings on.
  void Reset() override;

 private:
  void ReadParameters(const EffectValues& values) override;
  void ProcessPiece(float* samples, int frames) override;
  void ProcessBlock();
  void Convolve(ConvolutionState& state, float* left, float* right);

  float wet_ = 0.5f, dry_ = 0.5f, gain_ = 1.0f;
  BlockTransform transform_;
  std::vector<float> input_left_, input_right_;    // the block being gathered
  std::vector<float> output_left_, output_right_;  // the wet block being played
  std::vector<float> fade_left_, fade_right_;      // the old response's block while swapping
  std::vector<float> scratch_;
  int position_ = 0;
  std::unique_ptr<ConvolutionState> active_;  // the audio thread's own
  std::atomic<ConvolutionState*> incoming_{nullptr};
  std::atomic<ConvolutionState*> retired_{nullptr};
};

}  // namespace kestrel
