#pragma once

#include <cstddef>
#include <vector>

#include "effects/partitioned_convolution.h"

// The later part of a long impulse response, convolved in long partitions whose work is spread
// evenly over the short blocks the audio arrives in.
//
// A uniformly partitioned convolution with blocks of B does one multiply-add per partition and
// bin for every block, so its cost grows with the response: a 20 s response at 44.1 kHz has 861
// partitions of 1024. Only the start of the response has to be that fine to keep the wet signal
// one block behind the dry one; later parts can be convolved in partitions of N = k·B (k blocks)
// with transforms of 2N, k times fewer multiply-adds per sample, provided each part's result
// is ready when it is due.
//
// A segment of block N covers the response from sample 2N − B on (its offset). Its input block
// is complete after k head blocks; its work (two forward transforms, the multiply-add over its
// partitions, two inverse transforms, one of each per side) is then done in slices over the next
// k head blocks, and its N output samples are added in, B per head block, during the k head
// blocks after that: exactly when the response's samples 2N − B ... 3N − B − 1 are due on the
// input block's first sample. So nothing of a segment lands in one callback, no thread is needed
// and the result is the same exact convolution as the uniform one.
//
// Successive segments double their block at least (8192, then 32768 after 1024): a
// segment covers the response from its offset up to the next segment's offset, the last one to
// the response's end. Each segment does its transforms in different head blocks from the
// segment before (its schedule is shifted by two), so no head block does two long transforms.
// A segment whose period has room does each transform of 2N in two halves of N over two head
// blocks (even and odd samples, joined by one butterfly pass), so no head block does more than a
// transform of N.
namespace kestrel {

// One segment of a response cut for staged convolution; immutable once made, shared by every
// state that convolves with it.
struct TailSegment {
  int block = 0;      // N
  int offset = 0;     // the first response sample it covers: 2N − B
  int stagger = 0;    // the head blocks its transforms are shifted by (2 per segment before it)
  PartitionedFilter left, right;

  std::size_t Bytes() const { return left.Bytes() + right.Bytes(); }
};

// The segments' blocks for a stream whose head blocks are `head_block` long: each a power-of-two
// multiple of the one before with room in its period for its shifted schedule. Fewer are kept
// when the response ends before a segment's offset.
std::vector<int> TailBlocks(int head_block);
// The response's samples from `head_block`'s first segment on, cut into segments. The head
// (samples 0 ... TailStart − 1) is the caller's to convolve.
std::vector<TailSegment> CutTail(const float* left, const float* right, int frames, int head_block,
                                 const std::vector<int>& blocks);
// Where the first segment starts: the head's length (the whole response when there are no
// segments).
int TailStart(int frames, int head_block, const std::vector<int>& blocks);

// One segment's running convolution for one stream: its input, delay lines and results. Made
// off the audio thread; Step allocates nothing.
class TailSegmentRun {
 public:
  TailSegmentRun(const TailSegment& segment, int head_block);
  TailSegmentRun(const TailSegmentRun&) = delete;
  TailSegmentRun& operator=(const TailSegmentRun&) = delete;

  // Once per head block: takes its B input samples of each side, does this block's share of the
  // segment's work, and adds the segment's output for this block to `out_left`, `out_right`.
  void Step(const float* in_left, const float* in_right, float* out_left, float* out_right);
  // Silence, as if nothing had been played.
  void Clear();
  std::size_t Bytes() const;

 private:
  struct Side {
    Side(int block, int partitions);
    InputDelayLine delay_line;
    std::vector<float> input;             // 3 blocks of N in turn: the two transformed next, the one filling
    BlockSpectrum spectrum;               // the output block being accumulated
    std::vector<float> computing, ready;  // N each: the result being made, the result being played
    void Clear();
  };
  void DoStage(int stage);
  // Transforms of 2N done whole, or in halves over two head blocks.
  void Transform(bool forward, int step);
  void ForwardWhole(Side& side);
  void ForwardHalf(Side& side, bool odd);
  void InverseWhole(Side& side);
  void InverseHalf(Side& side, bool odd);

  const TailSegment& segment_;
  int head_block_;
  int head_blocks_;   // k
  int filling_ = 0;   // which of the three input blocks is filling
  int filled_ = 0;    // head blocks in it
  int stage_ = 1;     // head blocks since the last input block was complete (mod k)
  bool halves_;       // each transform in two halves
  int transform_stages_;
  int slices_ = 0;    // head blocks sharing the multiply-add
  BlockTransform transform_;    // of 2N, or of N when in halves
  std::vector<float> scratch_;  // 2N
  // In halves: e^(−iπk/N) for k = 0 ... N/2, one half's samples, and one half's bins.
  std::vector<float> twiddle_re_, twiddle_im_;
  std::vector<float> half_samples_, half_re_, half_im_;
  Side left_, right_;
};

}  // namespace kestrel
