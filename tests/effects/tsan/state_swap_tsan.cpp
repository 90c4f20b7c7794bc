// New impulse responses offered to a convolution stage over and over while another thread runs
// it as the audio thread would. ThreadSanitizer ends the program with an error on any
// unsynchronised access; a state freed while in use shows as a race on its memory.
#include <atomic>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "effects/convolution_reverb.h"

namespace {

std::unique_ptr<kestrel::ConvolutionState> StateOf(int frames, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
  std::vector<float> impulse(static_cast<std::size_t>(frames));
  for (float& sample : impulse) sample = uniform(random);
  return std::make_unique<kestrel::ConvolutionState>(
      kestrel::MakeConvolutionKernel(impulse.data(), impulse.data(), frames, 44100));
}

}  // namespace

int main() {
  kestrel::EffectValues values{};
  values[28] = 50.0f;
  kestrel::ConvolutionReverb stage(values, 44100, 2);
  stage.Offer(StateOf(3000, 1));
  std::atomic<bool> stop{false};
  std::atomic<long> calls{0};
  std::thread audio_thread([&] {
    std::vector<float> buffer(2 * 441, 0.1f);
    while (!stop.load()) {
      stage.Process(buffer.data(), 441, 2, 44100);
      calls.fetch_add(1);
    }
  });
  for (int swap = 0; swap < 100; ++swap) {
    // Every fourth response is long enough to be convolved in segments too (the longest in both),
    // so states leave while their segments are half way through their work.
    const int frames = swap % 4 == 3 ? 20000 + 1500 * swap : 1000 + 37 * swap;
    stage.Offer(StateOf(frames, static_cast<unsigned>(swap)));
    const long seen = calls.load();
    while (calls.load() < seen + 3) std::this_thread::yield();
  }
  stop = true;
  audio_thread.join();
  stage.ReclaimRetired();
  std::printf("%ld calls, 100 responses handed over\n", calls.load());
  return calls.load() > 300 ? 0 : 1;
}
