#include "effects/tail_convolution.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace kestrel {
namespace {

// Per segment: forward transforms (left, right), at least one head block of multiply-add,
// inverse transforms (left, right), shifted by its stagger at both ends; twice as many head
// blocks of transforms when they are done in halves.
constexpr int kTransformStages = 4;

bool InHalves(int head_blocks, int stagger) { return head_blocks >= 2 * kTransformStages + 1 + 2 * stagger; }

int OffsetOf(int block, int head_block) { return 2 * block - head_block; }

// The blocks that fit the schedule: whole head blocks, each longer than the one before, with room
// for its shifted transforms and one head block of multiply-add. The rest are dropped (the last
// segment kept then runs to the response's end).
std::vector<int> Usable(const std::vector<int>& blocks, int head_block) {
  std::vector<int> usable;
  for (int block : blocks) {
    const int stagger = 2 * static_cast<int>(usable.size());
    const bool fits = head_block > 0 && block % head_block == 0 &&
                      block / head_block >= kTransformStages + 1 + 2 * stagger &&
                      (usable.empty() || block > usable.back());
    if (!fits) break;
    usable.push_back(block);
  }
  return usable;
}

}  // namespace

std::vector<int> TailBlocks(int head_block) {
  // Chosen by measuring 1 s to 20 s responses at 44.1 kHz (bench/effects/spatial_bench_main.cpp):
  // a second segment of 64 blocks is a little faster on 20 s responses, but its transforms take
  // twice as long in the blocks they fall in, and it needs more memory.
  return {8 * head_block, 32 * head_block};
}

int TailStart(int frames, int head_block, const std::vector<int>& wanted) {
  const std::vector<int> blocks = Usable(wanted, head_block);
  if (blocks.empty()) return frames;
  return std::min(frames, OffsetOf(blocks.front(), head_block));
}

std::vector<TailSegment> CutTail(const float* left, const float* right, int frames, int head_block,
                                 const std::vector<int>& wanted) {
  const std::vector<int> blocks = Usable(wanted, head_block);
  std::vector<TailSegment> segments;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const int block = blocks[i];
    const int offset = OffsetOf(block, head_block);
    if (offset >= frames) break;
    const int end = i + 1 < blocks.size() ? std::min(frames, OffsetOf(blocks[i + 1], head_block)) : frames;
    TailSegment segment;
    segment.block = block;
    segment.offset = offset;
    segment.stagger = 2 * static_cast<int>(i);
    BlockTransform transform(block);
    segment.left = PartitionedFilter::FromImpulse(left + offset, end - offset, transform);
    segment.right = PartitionedFilter::FromImpulse(right + offset, end - offset, transform);
    segments.push_back(std::move(segment));
  }
  return segments;
}

TailSegmentRun::Side::Side(int block, int partitions)
    : delay_line(block, partitions, /*keeps_history=*/false),
      input(3 * static_cast<std::size_t>(block), 0.0f),
      spectrum(block + 1),
      computing(block, 0.0f),
      ready(block, 0.0f) {}

void TailSegmentRun::Side::Clear() {
  delay_line.Clear();
  std::fill(input.begin(), input.end(), 0.0f);
  spectrum.Clear();
  std::fill(computing.begin(), computing.end(), 0.0f);
  std::fill(ready.begin(), ready.end(), 0.0f);
}

TailSegmentRun::TailSegmentRun(const TailSegment& segment, int head_block)
    : segment_(segment),
      head_block_(head_block),
      head_blocks_(segment.block / head_block),
      halves_(InHalves(head_blocks_, segment.stagger)),
      transform_stages_(halves_ ? 2 * kTransformStages : kTransformStages),
      slices_(head_blocks_ - transform_stages_ - 2 * segment.stagger),
      transform_(halves_ ? segment.block / 2 : segment.block),
      scratch_(2 * static_cast<std::size_t>(segment.block), 0.0f),
      left_(segment.block, segment.left.partitions),
      right_(segment.block, segment.right.partitions) {
  if (!halves_) return;
  const int n = segment.block;
  twiddle_re_.resize(n / 2 + 1);
  twiddle_im_.resize(n / 2 + 1);
  for (int k = 0; k <= n / 2; ++k) {
    const double angle = -std::numbers::pi * k / n;
    twiddle_re_[k] = static_cast<float>(std::cos(angle));
    twiddle_im_[k] = static_cast<float>(std::sin(angle));
  }
  half_samples_.resize(n);
  half_re_.resize(n / 2 + 1);
  half_im_.resize(n / 2 + 1);
}

void TailSegmentRun::Clear() {
  left_.Clear();
  right_.Clear();
  filling_ = 0;
  filled_ = 0;
  stage_ = 1;
}

std::size_t TailSegmentRun::Bytes() const {
  std::size_t floats = scratch_.size();
  for (const Side* side : {&left_, &right_}) {
    floats += side->input.size() + side->spectrum.re.size() + side->spectrum.im.size() +
              side->computing.size() + side->ready.size();
  }
  // The transform's own buffers: 2M + 2 samples and M + 1 complex bins, M its block.
  floats += 4 * static_cast<std::size_t>(transform_.block()) + 4;
  floats += twiddle_re_.size() + twiddle_im_.size() + half_samples_.size() + half_re_.size() + half_im_.size();
  return floats * sizeof(float) + left_.delay_line.Bytes() + right_.delay_line.Bytes();
}

void TailSegmentRun::DoStage(int stage) {
  // Stages from the input block's completion: forward transforms (left, then right), the
  // multiply-add in slices of bins, inverse transforms (left, then right).
  const int s = segment_.stagger, per_side = transform_stages_ / 4;
  const int mac_first = s + 2 * per_side, inverse_first = head_blocks_ - 2 * per_side - s;
  if (stage >= s && stage < mac_first) {
    Transform(/*forward=*/true, stage - s);
  } else if (stage >= mac_first && stage < inverse_first) {
    const int bins = segment_.block + 1, slice = stage - mac_first;
    const int first = static_cast<int>(static_cast<long long>(bins) * slice / slices_);
    const int end = static_cast<int>(static_cast<long long>(bins) * (slice + 1) / slices_);
    left_.delay_line.MultiplyAccumulateBins(segment_.left, left_.spectrum, first, end);
    right_.delay_line.MultiplyAccumulateBins(segment_.right, right_.spectrum, first, end);
  } else if (stage >= inverse_first && stage < inverse_first + 2 * per_side) {
    Transform(/*forward=*/false, stage - inverse_first);
  }
}

// Step 0, 1, ... of the forward or inverse transforms: the left side's, then the right side's,
// each whole or in its even and odd halves.
void TailSegmentRun::Transform(bool forward, int step) {
  const int per_side = transform_stages_ / 4;
  Side& side = step < per_side ? left_ : right_;
  const bool odd = step % 2 == 1;
  if (forward) {
    halves_ ? ForwardHalf(side, odd) : ForwardWhole(side);
  } else {
    halves_ ? InverseHalf(side, odd) : InverseWhole(side);
  }
}

// The input block completed at stage 0 and the one before it, the 2N samples transformed.
void TailSegmentRun::ForwardWhole(Side& side) {
  const int block = segment_.block;
  const int completed = (filling_ + 2) % 3, before = (filling_ + 1) % 3;
  side.delay_line.PushTransformed(side.input.data() + static_cast<std::size_t>(before) * block,
                                  side.input.data() + static_cast<std::size_t>(completed) * block, transform_);
  side.spectrum.Clear();
}

// The same by decimation in time: E, the transform of the even samples, is kept in the side's
// spectrum (free until the multiply-add); with O, that of the odd ones, bin k of the whole
// transform is E[k] + W^k O[k] and bin N − k is conj(E[k] − W^k O[k]), W = e^(−iπ/N).
void TailSegmentRun::ForwardHalf(Side& side, bool odd) {
  const int n = segment_.block, half = n / 2;
  const float* before = side.input.data() + static_cast<std::size_t>((filling_ + 1) % 3) * n;
  const float* completed = side.input.data() + static_cast<std::size_t>((filling_ + 2) % 3) * n;
  const int parity = odd ? 1 : 0;
  for (int i = 0; i < half; ++i) half_samples_[i] = before[2 * i + parity];
  for (int i = 0; i < half; ++i) half_samples_[half + i] = completed[2 * i + parity];
  if (!odd) {
    transform_.Forward(half_samples_.data(), side.spectrum.re.data(), side.spectrum.im.data());
    return;
  }
  transform_.Forward(half_samples_.data(), half_re_.data(), half_im_.data());
  const InputDelayLine::Slot slot = side.delay_line.AdvanceSlot();
  const float* e_re = side.spectrum.re.data();
  const float* e_im = side.spectrum.im.data();
  for (int k = 0; k <= half; ++k) {
    const float t_re = twiddle_re_[k] * half_re_[k] - twiddle_im_[k] * half_im_[k];
    const float t_im = twiddle_re_[k] * half_im_[k] + twiddle_im_[k] * half_re_[k];
    slot.re[k] = e_re[k] + t_re;
    slot.im[k] = e_im[k] + t_im;
    slot.re[n - k] = e_re[k] - t_re;
    slot.im[n - k] = t_im - e_im[k];
  }
  side.spectrum.Clear();
}

void TailSegmentRun::InverseWhole(Side& side) {
  FinishBlock(transform_, side.spectrum, scratch_.data(), side.computing.data());
}

// The same by decimation in frequency: with X the 2N-point spectrum, the even samples are
// the N-point inverse of (X[k] + conj X[N − k]) / 2 and the odd ones that of
// (X[k] − conj X[N − k]) / 2 · conj W^k. Only the last N samples of the 2N are kept.
void TailSegmentRun::InverseHalf(Side& side, bool odd) {
  const int n = segment_.block, half = n / 2;
  const float* x_re = side.spectrum.re.data();
  const float* x_im = side.spectrum.im.data();
  for (int k = 0; k <= half; ++k) {
    const float a_re = x_re[k], a_im = x_im[k], b_re = x_re[n - k], b_im = -x_im[n - k];
    if (!odd) {
      half_re_[k] = 0.5f * (a_re + b_re);
      half_im_[k] = 0.5f * (a_im + b_im);
    } else {
      const float d_re = 0.5f * (a_re - b_re), d_im = 0.5f * (a_im - b_im);
      half_re_[k] = d_re * twiddle_re_[k] + d_im * twiddle_im_[k];
      half_im_[k] = d_im * twiddle_re_[k] - d_re * twiddle_im_[k];
    }
  }
  float* samples = odd ? scratch_.data() : half_samples_.data();
  transform_.Inverse(half_re_.data(), half_im_.data(), samples);
  if (!odd) return;
  // Sample N + j of the 2N: j even is even sample (N + j) / 2, j odd is odd sample (N + j − 1) / 2.
  for (int j = 0; j < n; j += 2) {
    side.computing[j] = half_samples_[(n + j) / 2];
    side.computing[j + 1] = scratch_[(n + j) / 2];
  }
}

void TailSegmentRun::Step(const float* in_left, const float* in_right, float* out_left, float* out_right) {
  const std::size_t at =
      static_cast<std::size_t>(filling_) * segment_.block + static_cast<std::size_t>(filled_) * head_block_;
  std::copy(in_left, in_left + head_block_, left_.input.begin() + at);
  std::copy(in_right, in_right + head_block_, right_.input.begin() + at);
  if (++filled_ == head_blocks_) {
    // An input block is complete: its convolution is made over the next k head blocks while the
    // last one's result is played.
    filled_ = 0;
    filling_ = (filling_ + 1) % 3;
    stage_ = 0;
    std::swap(left_.computing, left_.ready);
    std::swap(right_.computing, right_.ready);
  }
  DoStage(stage_);
  const std::size_t from = static_cast<std::size_t>(stage_) * head_block_;
  for (int i = 0; i < head_block_; ++i) {
    out_left[i] += left_.ready[from + i];
    out_right[i] += right_.ready[from + i];
  }
  ++stage_;
}

}  // namespace kestrel
