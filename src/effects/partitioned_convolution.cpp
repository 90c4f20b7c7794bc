/*
 * Implements overlap-save convolution with FFmpeg's av_tx real transforms. BlockTransform owns a
 * forward and an inverse transform of 2B, each with its own buffers.
 * PartitionedFilter::FromImpulse uses it to turn each B-sample slice into B + 1 bins.
 * InputDelayLine keeps a ring of transformed input blocks and multiplies them against the filter
 * partitions into a BlockSpectrum. FinishBlock takes that spectrum back and keeps its second half.
 * Because the multiply-accumulate only adds, a caller must push the input, clear the spectrum,
 * accumulate and then finish, once per block.
 */
#include "effects/partitioned_convolution.h"

#include <algorithm>
#include <cstddef>

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/tx.h>
}

namespace kestrel {

BlockTransform::BlockTransform(int block) : block_(block) {
  const int size = 2 * block;
  time_ = static_cast<float*>(av_calloc(size + 2, sizeof(float)));
  spectrum_ = static_cast<float*>(av_calloc(2 * (block + 1), sizeof(float)));
  // On a failed allocation the contexts stay null, so ok() is false and Forward and Inverse
  // produce zeros.
  if (!time_ || !spectrum_) return;
  // The inverse is scaled by 1/(2B) and the forward is not, so a round trip returns the input
  // unchanged.
  const float unscaled = 1.0f, normalised = 1.0f / static_cast<float>(size);
  if (av_tx_init(&forward_, &forward_fn_, AV_TX_FLOAT_RDFT, 0, size, &unscaled, 0) < 0 ||
      av_tx_init(&inverse_, &inverse_fn_, AV_TX_FLOAT_RDFT, 1, size, &normalised, 0) < 0) {
    // If either init fails, both are released, so ok() is false.
    av_tx_uninit(&forward_);
    av_tx_uninit(&inverse_);
  }
}

BlockTransform::~BlockTransform() {
  av_tx_uninit(&forward_);
  av_tx_uninit(&inverse_);
  av_free(time_);
  av_free(spectrum_);
}

void BlockTransform::Forward(const float* first_half, const float* second_half, float* re, float* im) {
  if (!ok()) {
    std::fill(re, re + bins(), 0.0f);
    std::fill(im, im + bins(), 0.0f);
    return;
  }
  std::copy(first_half, first_half + block_, time_);
  std::copy(second_half, second_half + block_, time_ + block_);
  forward_fn_(forward_, spectrum_, time_, sizeof(float));
  // Bins 0 through B inclusive cover DC and Nyquist, so there are B + 1 values from 2B real
  // samples.
  for (int k = 0; k <= block_; ++k) {
    re[k] = spectrum_[2 * k];
    im[k] = spectrum_[2 * k + 1];
  }
}

void BlockTransform::Inverse(const float* re, const float* im, float* samples) {
  if (!ok()) {
    std::fill(samples, samples + 2 * block_, 0.0f);
    return;
  }
  for (int k = 0; k <= block_; ++k) {
    spectrum_[2 * k] = re[k];
    spectrum_[2 * k + 1] = im[k];
  }
  inverse_fn_(inverse_, time_, spectrum_, sizeof(AVComplexFloat));
  // Copied out because time_ is overwritten by the next call.
  std::copy(time_, time_ + 2 * block_, samples);
}

PartitionedFilter PartitionedFilter::FromImpulse(const float* impulse, int length,
                                                 BlockTransform& transform) {
  PartitionedFilter filter;
  const int block = transform.block();
  filter.block = block;
  // Rounds up: 300 samples with B = 128 give 3 partitions; a length of 0 or less gives 1.
  filter.partitions = std::max(1, (std::max(length, 0) + block - 1) / block);
  filter.re.assign(static_cast<std::size_t>(filter.partitions) * filter.bins(), 0.0f);
  filter.im.assign(filter.re.size(), 0.0f);
  std::vector<float> padded(2 * static_cast<std::size_t>(block), 0.0f);
  for (int t = 0; t < filter.partitions; ++t) {
    // Re-zeroed each time, because the last partition may be short (300 − 256 = 44 samples) and
    // the second half is always padding.
    std::fill(padded.begin(), padded.end(), 0.0f);
    const int start = t * block;
    const int count = std::clamp(length - start, 0, block);
    if (count > 0) std::copy(impulse + start, impulse + start + count, padded.begin());
    transform.Forward(padded.data(), filter.re.data() + static_cast<std::size_t>(t) * filter.bins(),
                      filter.im.data() + static_cast<std::size_t>(t) * filter.bins());
  }
  return filter;
}

void BlockSpectrum::Clear() {
  std::fill(re.begin(), re.end(), 0.0f);
  std::fill(im.begin(), im.end(), 0.0f);
}

// Clamping to at least 1 partition keeps the modulo in AdvanceSlot from dividing by zero; without
// history, history_ is empty.
InputDelayLine::InputDelayLine(int block, int partitions, bool keeps_history)
    : block_(block),
      partitions_(std::max(partitions, 1)),
      history_(keeps_history ? 2 * static_cast<std::size_t>(block) : 0, 0.0f),
      re_(static_cast<std::size_t>(partitions_) * (block + 1), 0.0f),
      im_(re_.size(), 0.0f) {}

void InputDelayLine::PushBlock(const float* block_samples, BlockTransform& transform) {
  // Moves the previous block into the first half and puts the new one in the second, so the
  // transform sees previous then new; this needs the history to be kept.
  std::copy(history_.begin() + block_, history_.end(), history_.begin());
  std::copy(block_samples, block_samples + block_, history_.begin() + block_);
  PushTransformed(history_.data(), history_.data() + block_, transform);
}

void InputDelayLine::PushTransformed(const float* block_before, const float* new_block,
                                     BlockTransform& transform) {
  const Slot slot = AdvanceSlot();
  transform.Forward(block_before, new_block, slot.re, slot.im);
}

InputDelayLine::Slot InputDelayLine::AdvanceSlot() {
  // A ring: with 3 partitions, newest goes 1, 2, 0, 1; the first push after construction or Clear
  // fills slot 1.
  newest_ = (newest_ + 1) % partitions_;
  const std::size_t at = static_cast<std::size_t>(newest_) * (block_ + 1);
  return {re_.data() + at, im_.data() + at};
}

namespace {

// The inner loop of every convolution here. On x86-64 with GCC it is also compiled for AVX2 and
// FMA, and the loader picks that copy on processors that have them (twice the bins per step).
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define KESTREL_VECTOR_CLONES __attribute__((target_clones("arch=haswell", "default")))
#else
#define KESTREL_VECTOR_CLONES
#endif

KESTREL_VECTOR_CLONES
void ComplexMultiplyAdd(int bins, float gain, const float* __restrict x_re, const float* __restrict x_im,
                        const float* __restrict h_re, const float* __restrict h_im,
                        float* __restrict acc_re, float* __restrict acc_im) {
  // Adds gain × x·h (complex product) to the accumulator; the restrict pointers require that the
  // output overlap neither input.
  for (int k = 0; k < bins; ++k) {
    acc_re[k] += gain * (x_re[k] * h_re[k] - x_im[k] * h_im[k]);
    acc_im[k] += gain * (x_re[k] * h_im[k] + x_im[k] * h_re[k]);
  }
}

}  // namespace

void InputDelayLine::MultiplyAccumulate(const PartitionedFilter& filter, BlockSpectrum& out,
                                        float gain) const {
  MultiplyAccumulateBins(filter, out, 0, block_ + 1, gain);
}

void InputDelayLine::MultiplyAccumulateBins(const PartitionedFilter& filter, BlockSpectrum& out,
                                            int first_bin, int end_bin, float gain) const {
  const int bins = block_ + 1;
  // Partitions beyond the shorter of the two are ignored.
  const int count = std::min(partitions_, filter.partitions);
  for (int j = 0; j < count; ++j) {
    // Pairs the newest input with partition 0 and older inputs with later partitions; with newest
    // 1, j = 2 and 3 partitions, the slot wraps to 2.
    int slot = newest_ - j;
    if (slot < 0) slot += partitions_;
    const std::size_t at = static_cast<std::size_t>(slot) * bins + first_bin;
    const std::size_t tap = static_cast<std::size_t>(j) * bins + first_bin;
    ComplexMultiplyAdd(end_bin - first_bin, gain, re_.data() + at, im_.data() + at, filter.re.data() + tap,
                       filter.im.data() + tap, out.re.data() + first_bin, out.im.data() + first_bin);
  }
}

void InputDelayLine::Clear() {
  std::fill(history_.begin(), history_.end(), 0.0f);
  std::fill(re_.begin(), re_.end(), 0.0f);
  std::fill(im_.begin(), im_.end(), 0.0f);
  // Resets the ring so the next push lands in slot 1 again.
  newest_ = 0;
}

void FinishBlock(BlockTransform& transform, const BlockSpectrum& spectrum, float* scratch, float* out) {
  transform.Inverse(spectrum.re.data(), spectrum.im.data(), scratch);
  const int block = transform.block();
  // The first half holds circular wrap-around, and only the second half is exact linear
  // convolution.
  std::copy(scratch + block, scratch + 2 * block, out);
}

}  // namespace kestrel
