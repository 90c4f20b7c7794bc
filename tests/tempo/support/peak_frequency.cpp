/*
 * Estimates the dominant frequency of a stretch of mono samples. It applies a periodic Hann window
 * to `size` samples starting at `first`, takes a real FFT, and finds the strongest bin above DC.
 * It then refines that bin with a parabola through the log magnitudes of the bin and its two
 * neighbours, and converts the result to Hz.
 */
#include "tempo/support/peak_frequency.h"

#include <cmath>
#include <numbers>

#include "tempo/fft.h"

namespace kestrel::test {

double PeakFrequency(const std::vector<float>& samples, std::size_t first, int sample_rate, int size) {
  RealFft fft(size);
  const auto count = static_cast<std::size_t>(size);
  std::vector<float> windowed(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / size);
    windowed[i] = static_cast<float>(w * samples[first + i]);
  }
  std::vector<RealFft::Complex> spectrum(count / 2 + 1);
  fft.Forward(windowed.data(), spectrum.data());
  // Starting at bin 1 and stopping below count / 2 keeps best - 1 and best + 1 inside the count /
  // 2 + 1 bins, and skips DC.
  std::size_t best = 1;
  for (std::size_t k = 1; k < count / 2; ++k) {
    if (std::abs(spectrum[k]) > std::abs(spectrum[best])) best = k;
  }
  // The 1e-12 keeps log finite on a bin of exactly zero.
  const double a = std::log(std::abs(spectrum[best - 1]) + 1e-12);
  const double b = std::log(std::abs(spectrum[best]) + 1e-12);
  const double c = std::log(std::abs(spectrum[best + 1]) + 1e-12);
  // This is the vertex of the parabola, within ±0.5 bin when b is the largest of the three; with a
  // equal to c it is 0.
  const double offset = 0.5 * (a - c) / (a - 2 * b + c);
  // For example, bin 163 plus 0 at 44100 Hz and size 16384 gives 163 × 44100 / 16384 ≈ 438.7 Hz.
  return (static_cast<double>(best) + offset) * sample_rate / size;
}

}  // namespace kestrel::test
