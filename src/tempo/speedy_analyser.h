#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tempo/fft.h"

namespace kestrel {

// The speech-rate analyser of the Speedy processor: for every 10 ms of mono audio it rates how
// much is changing ("tension"), from the spectral change between neighbouring frames and the
// energy around them. Steady vowels and silence read low, transitions high, so the stretcher can
// hurry through the first and take its time over the second.
class SpeedyAnalyser {
 public:
  static constexpr int kSpectrogramHistory = 21;
  static constexpr int kEnergyHistory = 42;
  static constexpr int kLookAhead = 12;   // frames the energy hysteresis looks ahead
  static constexpr int kLookBehind = 8;   // and behind
  static constexpr double kPreEmphasis = 0.97;

  explicit SpeedyAnalyser(int sample_rate);

  int step() const { return step_; }             // samples between frames (10 ms)
  int frame_size() const { return frame_size_; } // N, samples per frame (15 ms)

  // Hands in frame number `frame` of N 16-bit samples.
  void AddFrame(const std::int16_t* samples, std::int64_t frame);
  // The tension of frame t, once frame t + 12 has been handed in; false before.
  bool Tension(std::int64_t t, double* tension);
  // The energy of frame t with hysteresis: the loudest of the frames around it, fading with
  // distance.
  double EnergyWithHysteresis(std::int64_t t) const;
  // w[j] = 0.54 - 0.46 cos(2πj / (N - 1)).
  double Window(int j) const { return window_[static_cast<std::size_t>(j)]; }
  // The stored energy of frame t (√ of its energy relative to the running average, at most √2).
  double Energy(std::int64_t t) const;

 private:
  const float* Spectrum(std::int64_t frame) const;

  int step_;
  int frame_size_;
  int fft_size_;
  ComplexFft fft_;
  std::vector<double> window_;
  std::vector<float> spectrogram_;  // kSpectrogramHistory × fft_size_ magnitudes
  std::array<double, kEnergyHistory> energy_{};
  std::vector<ComplexFft::Complex> fft_in_, fft_out_;
  std::vector<double> normalised_p_, normalised_q_;
  double last_sample_ = 0;
  double energy_average_ = 2.14204;
  double change_average_ = 123.837;
  int skip_ = 1;
  std::int64_t last_frame_ = -1;
  bool any_frame_ = false;
};

// The playing speed for one 10 ms buffer from its tension: above a target R > 1 the speed rises
// towards R with low tension and falls towards 1 with high tension; below 1 the other way round.
// `total` and `total_target` keep the real and requested durations, and with `strength` above 0
// the speed is nudged so the two stay together.
struct SpeedFromTension {
  double total = 0;
  double total_target = 0;
  double Next(double tension, double target, double strength);
};

// x mod n, never negative (frame numbers before the first full history are negative).
inline std::int64_t FloorMod(std::int64_t x, std::int64_t n) {
  const std::int64_t r = x % n;
  return r < 0 ? r + n : r;
}

}  // namespace kestrel
