/*
 * Builds convolution kernels, the states that run them, and the stage that convolves stereo audio
 * one block at a time. MakeConvolutionKernel turns a response into a one-block head of partitioned
 * filters per side plus a tail cut into longer segments. A ConvolutionState pairs a shared kernel
 * with its own delay lines, spectrum and tail runs. The user-interface thread hands states in
 * through incoming_ and frees spent ones from retired_. ProcessPiece gathers input and plays the
 * previous wet block; each full block calls ProcessBlock, which may swap states before convolving.
 */
#include "effects/convolution_reverb.h"

#include <algorithm>
#include <utility>

namespace kestrel {

std::size_t ConvolutionKernel::Bytes() const {
  // Counts the head filters of both sides and every tail segment, not the kernel object itself.
  std::size_t bytes = left.Bytes() + right.Bytes();
  for (const TailSegment& segment : tail) bytes += segment.Bytes();
  return bytes;
}

std::shared_ptr<const ConvolutionKernel> MakeConvolutionKernel(const float* left, const float* right,
                                                               int frames, int sample_rate,
                                                               const std::vector<int>& tail_blocks) {
  auto kernel = std::make_shared<ConvolutionKernel>();
  kernel->sample_rate = sample_rate;
  BlockTransform transform(kConvolutionBlock);
  // Only the first `head` frames become one-block partitions; CutTail gets the whole response and
  // the same segment lengths.
  const int head = TailStart(frames, kConvolutionBlock, tail_blocks);
  kernel->left = PartitionedFilter::FromImpulse(left, head, transform);
  kernel->right = PartitionedFilter::FromImpulse(right, head, transform);
  kernel->tail = CutTail(left, right, frames, kConvolutionBlock, tail_blocks);
  return kernel;
}

// The delay lines are sized from kernel's partition counts, so kernel must be set first; it is
// declared first in the struct, which fixes that order. The spectrum has block + 1 bins, those of
// a 2048-point real transform.
ConvolutionState::ConvolutionState(std::shared_ptr<const ConvolutionKernel> made_from)
    : kernel(std::move(made_from)),
      left_in(kConvolutionBlock, kernel->left.partitions),
      right_in(kConvolutionBlock, kernel->right.partitions),
      spectrum(kConvolutionBlock + 1) {
  for (const TailSegment& segment : kernel->tail) {
    tail.push_back(std::make_unique<TailSegmentRun>(segment, kConvolutionBlock));
  }
}

// Clears the histories but keeps the kernel, so the same response rings on nothing of earlier
// input.
void ConvolutionState::Clear() {
  left_in.Clear();
  right_in.Clear();
  for (auto& segment : tail) segment->Clear();
}

std::size_t ConvolutionState::Bytes() const {
  std::size_t bytes = left_in.Bytes() + right_in.Bytes() + (spectrum.re.size() + spectrum.im.size()) * sizeof(float);
  for (const auto& segment : tail) bytes += segment->Bytes();
  return bytes;
}

ConvolutionReverb::ConvolutionReverb(const EffectValues& values, int sample_rate, int channels)
    : DspStage(values, sample_rate, channels),
      transform_(kConvolutionBlock),
      input_left_(kConvolutionBlock, 0.0f),
      input_right_(kConvolutionBlock, 0.0f),
      output_left_(kConvolutionBlock, 0.0f),
      output_right_(kConvolutionBlock, 0.0f),
      fade_left_(kConvolutionBlock, 0.0f),
      fade_right_(kConvolutionBlock, 0.0f),
      scratch_(2 * kConvolutionBlock, 0.0f) {
  // UpdateEffectParameter marks no stage for ids 28 and 29, so mix and gain are read on every
  // Process call instead.
  ReadOnEveryCall();
}

ConvolutionReverb::~ConvolutionReverb() {
  // Frees a state still waiting or handed back; active_ is freed by its own unique_ptr.
  delete incoming_.exchange(nullptr);
  delete retired_.exchange(nullptr);
}

void ConvolutionReverb::Offer(std::unique_ptr<ConvolutionState> state) {
  ReclaimRetired();
  // The exchange returns a state offered earlier and not yet taken, which is deleted here. The
  // audio thread takes states only by exchange, so each one has exactly one owner.
  delete incoming_.exchange(state.release(), std::memory_order_acq_rel);
}

void ConvolutionReverb::ReclaimRetired() {
  delete retired_.exchange(nullptr, std::memory_order_acq_rel);
}

void ConvolutionReverb::Reset() {
  std::fill(input_left_.begin(), input_left_.end(), 0.0f);
  std::fill(input_right_.begin(), input_right_.end(), 0.0f);
  std::fill(output_left_.begin(), output_left_.end(), 0.0f);
  std::fill(output_right_.begin(), output_right_.end(), 0.0f);
  position_ = 0;
  if (active_) active_->Clear();
}

void ConvolutionReverb::ReadParameters(const EffectValues& values) {
  // Mix 30 gives wet 0.3 and dry 0.7; gain 6 dB gives about 1.995.
  wet_ = std::clamp(ValueOf(values, 28), 0.0f, 100.0f) / 100.0f;
  dry_ = 1.0f - wet_;
  gain_ = DecibelsToGain(ValueOf(values, 29));
}

void ConvolutionReverb::ProcessPiece(float* samples, int frames) {
  // Without a response the stage passes the audio unchanged.
  if (channels() != 2 || !transform_.ok()) return;
  // With no state active and none waiting, nothing is gathered and the samples stay untouched.
  if (!active_ && incoming_.load(std::memory_order_acquire) == nullptr) return;
  // Example: mix 30 and gain 2 give wet 0.6 and dry 0.7.
  const float wet = gain_ * wet_, dry = dry_;
  for (int f = 0; f < frames; ++f) {
    float* frame = samples + 2 * f;
    // The input is stored before frame[0] and frame[1] are overwritten. The wet sample played
    // comes from the same position of the block convolved earlier, which is the one-block lag.
    input_left_[position_] = frame[0];
    input_right_[position_] = frame[1];
    frame[0] = wet * output_left_[position_] + dry * frame[0];
    frame[1] = wet * output_right_[position_] + dry * frame[1];
    // The full block is convolved into output_left_ and output_right_, which play over the next
    // 1024 frames.
    if (++position_ == kConvolutionBlock) {
      ProcessBlock();
      position_ = 0;
    }
  }
}

// The spectrum is shared by both sides, so it is cleared before each side accumulates the products
// of all its partitions. FinishBlock then turns it into one block of output through scratch_. The
// tail segments get both input blocks and both output blocks.
void ConvolutionReverb::Convolve(ConvolutionState& state, float* left, float* right) {
  state.left_in.PushBlock(input_left_.data(), transform_);
  state.spectrum.Clear();
  state.left_in.MultiplyAccumulate(state.kernel->left, state.spectrum);
  FinishBlock(transform_, state.spectrum, scratch_.data(), left);
  state.right_in.PushBlock(input_right_.data(), transform_);
  state.spectrum.Clear();
  state.right_in.MultiplyAccumulate(state.kernel->right, state.spectrum);
  FinishBlock(transform_, state.spectrum, scratch_.data(), right);
  for (auto& segment : state.tail) segment->Step(input_left_.data(), input_right_.data(), left, right);
}

void ConvolutionReverb::ProcessBlock() {
  // A new state is taken only once the last retired one was collected, so the audio thread
  // never has two to give back (and never frees one itself).
  std::unique_ptr<ConvolutionState> leaving;
  // While retired_ still holds a state, a waiting one stays in incoming_ until ReclaimRetired has
  // run.
  if (incoming_.load(std::memory_order_acquire) != nullptr &&
      retired_.load(std::memory_order_acquire) == nullptr) {
    leaving = std::move(active_);
    active_.reset(incoming_.exchange(nullptr, std::memory_order_acq_rel));
  }
  // Before any state arrives, the output blocks keep whatever they held, zeros after construction
  // or Reset.
  if (active_) Convolve(*active_, output_left_.data(), output_right_.data());
  if (leaving) {
    // One block of crossfade from the old response to the new one, so the change makes no click.
    Convolve(*leaving, fade_left_.data(), fade_right_.data());
    // Linear weights: at i = 0 the output is all old; at i = 512 it is half each; at i = 1023 the
    // new one has 1023/1024.
    const float step = 1.0f / kConvolutionBlock;
    for (int i = 0; i < kConvolutionBlock; ++i) {
      const float in = step * static_cast<float>(i), out = 1.0f - in;
      output_left_[i] = in * output_left_[i] + out * fade_left_[i];
      output_right_[i] = in * output_right_[i] + out * fade_right_[i];
    }
    // The release store pairs with the acquire loads on the user-interface side, so ReclaimRetired
    // sees the finished state.
    retired_.store(leaving.release(), std::memory_order_release);
  }
}

}  // namespace kestrel
