#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

// A single-producer, single-consumer queue of float samples that never locks or allocates after
// it is made: the audio thread pushes what it hears, the encoder thread pops it.
namespace kestrel {

class SampleQueue {
 public:
  explicit SampleQueue(std::size_t capacity) : buffer_(capacity + 1) {}

  // Producer: appends as many of the samples as fit; returns how many.
  std::size_t Push(const float* samples, std::size_t count) {
    const std::size_t write = write_.load(std::memory_order_relaxed);
    const std::size_t read = read_.load(std::memory_order_acquire);
    const std::size_t size = buffer_.size();
    const std::size_t free = (read + size - write - 1) % size;
    count = std::min(count, free);
    const std::size_t first = std::min(count, size - write);
    std::copy(samples, samples + first, buffer_.begin() + static_cast<std::ptrdiff_t>(write));
    std::copy(samples + first, samples + count, buffer_.begin());
    write_.store((write + count) % size, std::memory_order_release);
    return count;
  }

  // Consumer: takes up to `count` samples; returns how many.
  std::size_t Pop(float* out, std::size_t count) {
    const std::size_t read = read_.load(std::memory_order_relaxed);
    const std::size_t write = write_.load(std::memory_order_acquire);
    const std::size_t size = buffer_.size();
    const std::size_t available = (write + size - read) % size;
    count = std::min(count, available);
    const std::size_t first = std::min(count, size - read);
    std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(read),
              buffer_.begin() + static_cast<std::ptrdiff_t>(read + first), out);
    std::copy(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(count - first), out + first);
    read_.store((read + count) % size, std::memory_order_release);
    return count;
  }

 private:
  std::vector<float> buffer_;
  std::atomic<std::size_t> write_{0};
  std::atomic<std::size_t> read_{0};
};

}  // namespace kestrel
