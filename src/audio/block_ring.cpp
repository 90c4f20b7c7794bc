/*
 * A single-producer, single-consumer ring of fixed-size sample blocks laid over one contiguous
 * allocation. The writer fills the slot WritableBlock gives at write_count_ and publishes it with
 * CommitWrite. The reader takes frames from the front block through Peek and Consume, or through
 * Read, which loops over them, and each finished block advances read_count_. Both counters only
 * grow, so their difference is the number of filled blocks. buffered_frames_ tracks the frames in
 * flight for both sides.
 */
#include "audio/block_ring.h"

#include <algorithm>

namespace kestrel::audio {

void BlockRing::Allocate(int block_count, int block_capacity_frames, int channels) {
  block_capacity_ = block_capacity_frames;
  channels_ = channels;
  // All samples live in this one vector, and each block's pointer is set after it is sized so it
  // points into its final buffer.
  storage_.assign(static_cast<std::size_t>(block_count) * block_capacity_frames * channels, 0.0f);
  blocks_.assign(static_cast<std::size_t>(block_count), StampedBlock{});
  for (int i = 0; i < block_count; ++i) {
    blocks_[static_cast<std::size_t>(i)].samples =
        storage_.data() + static_cast<std::size_t>(i) * block_capacity_frames * channels;
  }
  Reset();
}

StampedBlock* BlockRing::WritableBlock() {
  if (blocks_.empty()) return nullptr;
  const std::uint64_t written = write_count_.load(std::memory_order_relaxed);
  const std::uint64_t read = read_count_.load(std::memory_order_acquire);
  // The counters never wrap back, so their difference counts filled blocks: with 4 blocks, written
  // 6 and read 2, the ring is full. The acquire pairs with Consume's release store, so the reader
  // is done with a slot before it is handed out again.
  if (written - read >= blocks_.size()) return nullptr;
  return &blocks_[written % blocks_.size()];
}

void BlockRing::CommitWrite() {
  const std::uint64_t written = write_count_.load(std::memory_order_relaxed);
  const int frames = blocks_[written % blocks_.size()].frames;
  // Frames are added before the block is published, so a reader that sees the new count and
  // subtracts them cannot take buffered_frames below zero.
  buffered_frames_.fetch_add(frames, std::memory_order_release);
  write_count_.store(written + 1, std::memory_order_release);
}

bool BlockRing::Empty() const {
  return read_count_.load(std::memory_order_acquire) ==
         write_count_.load(std::memory_order_acquire);
}

int BlockRing::ReadAdd(float* out, int frames, double* position, double* step) {
  return Read<true>(out, frames, position, step);
}

int BlockRing::ReadCopy(float* out, int frames, double* position, double* step) {
  return Read<false>(out, frames, position, step);
}

int BlockRing::Peek(int frames, const float** samples) const {
  const std::uint64_t read = read_count_.load(std::memory_order_relaxed);
  if (read == write_count_.load(std::memory_order_acquire)) return 0;
  const StampedBlock& block = blocks_[read % blocks_.size()];
  *samples = block.samples + static_cast<std::size_t>(read_offset_) * channels_;
  // Only the front block's remainder is offered; frames are never given across a block boundary.
  return std::min(frames, block.frames - read_offset_);
}

void BlockRing::Consume(int frames, double* position, double* step) {
  std::uint64_t read = read_count_.load(std::memory_order_relaxed);
  const StampedBlock& block = blocks_[read % blocks_.size()];
  read_offset_ += frames;
  buffered_frames_.fetch_sub(frames, std::memory_order_release);
  // Source frames per ring frame over the whole block: start 1000 and end 1100 over 200 frames
  // gives 0.5, and after 50 frames read the position is 1025.
  const double block_step =
      block.frames > 0 ? (block.end_frame - block.start_frame) / block.frames : 0.0;
  *step = block_step;
  *position = block.start_frame + block_step * read_offset_;
  if (read_offset_ >= block.frames) {
    *position = block.end_frame;
    read_offset_ = 0;
    read_count_.store(++read, std::memory_order_release);
  }
}

template <bool kAdd>
int BlockRing::Read(float* out, int frames, double* position, double* step) {
  int taken = 0;
  const float* from = nullptr;
  // Peek stops at a block boundary, so the loop goes on until `frames` are taken or the ring is
  // empty.
  while (taken < frames) {
    const int count = Peek(frames - taken, &from);
    if (count == 0) break;
    float* to = out + static_cast<std::size_t>(taken) * channels_;
    if constexpr (kAdd) {
      for (int i = 0; i < count * channels_; ++i) to[i] += from[i];
    } else {
      std::copy(from, from + count * channels_, to);
    }
    Consume(count, position, step);
    taken += count;
  }
  return taken;
}

void BlockRing::Reset() {
  write_count_.store(0, std::memory_order_relaxed);
  read_count_.store(0, std::memory_order_relaxed);
  buffered_frames_.store(0, std::memory_order_release);
  read_offset_ = 0;
}

}  // namespace kestrel::audio
