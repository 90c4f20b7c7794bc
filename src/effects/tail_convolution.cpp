#include "effects/tail_convolution.h"

#include <algorithm>
#include <utility>

namespace kestrel {
namespace {

// Per segment: forward transforms (left, right), at least one head block of multiply-add,
// inverse transforms (left, right), shifted by its stagger at both ends.
constexpr int kTransformStages = 4;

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
  // a second segment of 64 blocks is a little faster on 20 s responses, but its transforms of
  // 131072 take twice as long in the one block they fall in, and it needs more memory.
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
      slices_(head_blocks_ - kTransformStages - 2 * segment.stagger),
      transform_(segment.block),
      scratch_(2 * static_cast<std::size_t>(segment.block), 0.0f),
      left_(segment.block, segment.left.partitions),
      right_(segment.block, segment.right.partitions) {}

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
  // The transform's own buffers: 2N + 2 samples and N + 1 complex bins.
  floats += 4 * static_cast<std::size_t>(segment_.block) + 4;
  return floats * sizeof(float) + left_.delay_line.Bytes() + right_.delay_line.Bytes();
}

void TailSegmentRun::DoStage(int stage) {
  const int block = segment_.block, s = segment_.stagger;
  const int mac_first = s + 2, inverse_first = head_blocks_ - 2 - s;
  if (stage == s || stage == s + 1) {
    // The input block completed at stage 0, with the one before it.
    Side& side = stage == s ? left_ : right_;
    const int completed = (filling_ + 2) % 3, before = (filling_ + 1) % 3;
    side.delay_line.PushTransformed(side.input.data() + static_cast<std::size_t>(before) * block,
                                    side.input.data() + static_cast<std::size_t>(completed) * block, transform_);
    side.spectrum.Clear();
  } else if (stage >= mac_first && stage < mac_first + slices_ && stage < inverse_first) {
    const int bins = block + 1, slice = stage - mac_first;
    const int first = static_cast<int>(static_cast<long long>(bins) * slice / slices_);
    const int end = static_cast<int>(static_cast<long long>(bins) * (slice + 1) / slices_);
    left_.delay_line.MultiplyAccumulateBins(segment_.left, left_.spectrum, first, end);
    right_.delay_line.MultiplyAccumulateBins(segment_.right, right_.spectrum, first, end);
  } else if (stage == inverse_first || stage == inverse_first + 1) {
    Side& side = stage == inverse_first ? left_ : right_;
    FinishBlock(transform_, side.spectrum, scratch_.data(), side.computing.data());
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
