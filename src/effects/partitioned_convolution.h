#pragma once

#include <cstddef>
#include <vector>

struct AVTXContext;

// Uniformly partitioned FFT convolution, the engine under the convolution reverb and 3D audio.
//
// A filter of any length is cut into partitions of B samples; each partition is taken to the
// frequency domain once (zero-padded to 2B). Every input block of B samples is transformed once
// together with the block before it (overlap-save) and kept in a frequency-domain delay line of
// as many slots as the filter has partitions. One output block is then the sum over partitions
// of slot × partition spectrum, taken back to the time domain; its last B samples are exact
// linear convolution. The work per block is two transforms of 2B and one multiply-add per
// partition and bin, whatever the filter's length, and the output lags the input by one block.
//
// Everything is sized when made: processing allocates nothing, so it may run on the audio
// thread. Spectra are kept as separate real and imaginary arrays so the multiply-add over bins
// is plain float arithmetic the compiler vectorises.
namespace kestrel {

// Real transforms of 2B samples to B + 1 bins and back (FFmpeg's av_tx), with their own aligned
// work buffers. Not shared between threads.
class BlockTransform {
 public:
  explicit BlockTransform(int block);
  ~BlockTransform();
  BlockTransform(const BlockTransform&) = delete;
  BlockTransform& operator=(const BlockTransform&) = delete;

  int block() const { return block_; }
  int bins() const { return block_ + 1; }
  bool ok() const { return forward_ != nullptr && inverse_ != nullptr; }

  // 2B samples to B + 1 bins.
  void Forward(const float* samples, float* re, float* im) { Forward(samples, samples + block_, re, im); }
  // The same with the two halves apart.
  void Forward(const float* first_half, const float* second_half, float* re, float* im);
  // B + 1 bins back to 2B samples, scaled so Inverse(Forward(x)) == x.
  void Inverse(const float* re, const float* im, float* samples);

 private:
  int block_;
  float* time_ = nullptr;     // 2B (+2) floats
  float* spectrum_ = nullptr; // B + 1 interleaved complex values
  AVTXContext* forward_ = nullptr;
  AVTXContext* inverse_ = nullptr;
  void (*forward_fn_)(AVTXContext*, void*, void*, std::ptrdiff_t) = nullptr;
  void (*inverse_fn_)(AVTXContext*, void*, void*, std::ptrdiff_t) = nullptr;
};

// A filter cut into partitions and transformed: partition t holds the spectrum of samples
// t·B ... t·B + B - 1 zero-padded to 2B. Immutable once made, so several convolvers may share
// it across threads.
struct PartitionedFilter {
  int block = 0;
  int partitions = 0;
  std::vector<float> re, im;  // partitions × (B + 1)

  int bins() const { return block + 1; }
  std::size_t Bytes() const { return (re.size() + im.size()) * sizeof(float); }
  const float* re_of(int t) const { return re.data() + static_cast<std::size_t>(t) * bins(); }
  const float* im_of(int t) const { return im.data() + static_cast<std::size_t>(t) * bins(); }

  // `length` samples of `impulse` (a length of 0 gives one silent partition).
  static PartitionedFilter FromImpulse(const float* impulse, int length, BlockTransform& transform);
};

// Accumulated bins of one output block, to be taken back by FinishBlock.
struct BlockSpectrum {
  std::vector<float> re, im;
  explicit BlockSpectrum(int bins = 0) : re(bins), im(bins) {}
  void Clear();
};

// One input signal's frequency-domain delay line.
class InputDelayLine {
 public:
  // `keeps_history` false: the caller keeps the input and gives PushTransformed both blocks.
  InputDelayLine(int block, int partitions, bool keeps_history = true);

  int partitions() const { return partitions_; }
  // Takes the next B input samples: transforms them with the block before and makes them the
  // newest slot.
  void PushBlock(const float* block_samples, BlockTransform& transform);
  // The same from the caller's own input: the block before and the new block.
  void PushTransformed(const float* block_before, const float* new_block, BlockTransform& transform);
  // Makes the next slot the newest and gives its B + 1 bins to the caller to fill.
  struct Slot {
    float* re;
    float* im;
  };
  Slot AdvanceSlot();
  // Adds gain × Σ over partitions j of slot(newest - j) × filter partition j to `out` (over as
  // many partitions as both have).
  void MultiplyAccumulate(const PartitionedFilter& filter, BlockSpectrum& out, float gain = 1.0f) const;
  // The same for bins first_bin ... end_bin - 1 only, so the work of one block can be shared out.
  void MultiplyAccumulateBins(const PartitionedFilter& filter, BlockSpectrum& out, int first_bin,
                              int end_bin, float gain = 1.0f) const;
  std::size_t Bytes() const { return (history_.size() + re_.size() + im_.size()) * sizeof(float); }
  // Silence, as if nothing had been played.
  void Clear();

 private:
  int block_;
  int partitions_;
  int newest_ = 0;
  std::vector<float> history_;  // the last 2B input samples
  std::vector<float> re_, im_;  // partitions × (B + 1)
};

// The last B samples of the block whose bins were accumulated in `spectrum` (overlap-save):
// `scratch` holds 2B floats.
void FinishBlock(BlockTransform& transform, const BlockSpectrum& spectrum, float* scratch, float* out);

}  // namespace kestrel
