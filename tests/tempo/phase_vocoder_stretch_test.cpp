// The spectral engine on its own: what comes out of known signals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "tempo/fft.h"
#include "tempo/phase_vocoder_stretch.h"
#include "tempo/support/peak_frequency.h"

namespace kestrel {
namespace {

constexpr int kRate = 44100;
// At 44100 Hz a 120 ms block and a 30 ms interval are 5292 and 1323 frames, the same numbers the
// adapter test expects for preset 0.
constexpr int kBlock = kRate * 120 / 1000;    // the default preset
constexpr int kInterval = kRate * 30 / 1000;

// A sine of `frequency` Hz at kRate, `frames` samples long, starting at zero phase.
std::vector<float> Sine(double frequency, int frames, float amplitude = 0.5f) {
  std::vector<float> samples(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    samples[static_cast<std::size_t>(i)] =
        amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * frequency * i / kRate));
  }
  return samples;
}

// Runs one channel through the engine in blocks of `block` input frames at `ratio`.
std::vector<float> Stretch(SpectralStretch& engine, const std::vector<float>& input, double ratio,
                           int block = 1024) {
  std::vector<float> output;
  std::vector<float> out_block;
  for (std::size_t at = 0; at < input.size(); at += static_cast<std::size_t>(block)) {
    // The last block may be short, so n is whatever input is left.
    const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), input.size() - at));
    // Each block asks for n/ratio frames rounded to nearest, at least 1; e.g. at ratio 3 a
    // 1024-frame block asks floor(341.33 + 0.5) = 341, so the total tracks input/ratio to within
    // the rounding of each block.
    const int m = std::max(1, static_cast<int>(std::floor(n / ratio + 0.5)));
    out_block.assign(static_cast<std::size_t>(m), 0.0f);
    const float* in = input.data() + at;
    float* out = out_block.data();
    // Process takes arrays of channel pointers; with one channel the address of the single pointer
    // serves as that array.
    engine.Process(&in, n, &out, m);
    output.insert(output.end(), out_block.begin(), out_block.end());
  }
  return output;
}

TEST(SpectralStretch, AtRatioOneTheOutputIsTheInputDelayedByTheLatency) {
  // Music-like: two partials, a glide and noise.
  std::mt19937 random(7);
  // The fixed seed 7 makes the noise, and so the measured error, the same on every run.
  std::normal_distribution<float> noise(0.0f, 0.05f);
  std::vector<float> input(static_cast<std::size_t>(3 * kRate));
  for (std::size_t i = 0; i < input.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    input[i] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 220 * t) +
                                  0.2 * std::sin(2 * std::numbers::pi * (600 + 200 * t) * t)) +
               noise(random);
  }
  // The ratio-one result must hold with the split flag both off and on.
  for (bool split : {false, true}) {
    SCOPED_TRACE(split);
    SpectralStretch engine;
    engine.Configure(1, kBlock, kInterval, split);
    // The whole delay is the sum of both latencies, so output frame j should equal input frame j -
    // latency.
    const int latency = engine.InputLatency() + engine.OutputLatency();
    const std::vector<float> output = Stretch(engine, input, 1.0);
    // At ratio 1 every block asks exactly n frames out, so the lengths match.
    ASSERT_EQ(output.size(), input.size());
    double signal = 0, error = 0;
    for (std::size_t j = static_cast<std::size_t>(latency); j < output.size(); ++j) {
      const float expected = input[j - static_cast<std::size_t>(latency)];
      signal += static_cast<double>(expected) * expected;
      error += std::pow(static_cast<double>(output[j]) - expected, 2);
    }
    // Error power over signal power must be under -60 dB, i.e. the error energy below a millionth
    // of the signal's.
    EXPECT_LT(10 * std::log10(error / signal), -60.0);
    // Once all input is fed, the next output frame stands for the input length less the latency,
    // within one frame.
    EXPECT_NEAR(engine.NextOutputInputPosition(), static_cast<double>(input.size() - static_cast<std::size_t>(latency)), 1.0);
  }
}

TEST(SpectralStretch, TranspositionMovesASineByTheRequestedInterval) {
  // Two seconds of 440 Hz; each interval gets a fresh engine so nothing carries over between
  // cases.
  const std::vector<float> input = Sine(440, 2 * kRate);
  for (float semitones : {3.0f, -5.0f, 12.0f, -12.0f, 7.0f}) {
    SCOPED_TRACE(semitones);
    SpectralStretch engine;
    engine.Configure(1, kBlock, kInterval, false);
    engine.SetTransposeSemitones(semitones, 0);
    const std::vector<float> output = Stretch(engine, input, 1.0);
    // The target is 440·2^(s/12): +12 gives 880 Hz, -5 about 329.6 Hz; the tolerance is 0.5 %.
    const double expected = 440 * std::pow(2.0, semitones / 12.0);
    EXPECT_NEAR(test::PeakFrequency(output, kRate / 2, kRate), expected, expected * 0.005);
  }
}

TEST(SpectralStretch, StretchingKeepsThePitchAndGivesTheRequestedLength) {
  const std::vector<float> input = Sine(523.25, 2 * kRate);
  for (double ratio : {2.0, 0.5, 3.0, 0.25}) {
    SCOPED_TRACE(ratio);
    SpectralStretch engine;
    engine.Configure(1, kBlock, kInterval, false);
    const std::vector<float> output = Stretch(engine, input, ratio);
    // The length must be within 1 % of input/ratio: about 44100 frames at ratio 2, 352800 at ratio
    // 0.25.
    EXPECT_NEAR(static_cast<double>(output.size()), input.size() / ratio, input.size() / ratio * 0.01);
    // The pitch is measured around the middle of the output and must stay at 523.25 Hz within 0.5
    // %.
    EXPECT_NEAR(test::PeakFrequency(output, output.size() / 2 - 8192, kRate), 523.25, 523.25 * 0.005);
    // The output has reached the input less the latency, whatever the ratio.
    const double reached = engine.NextOutputInputPosition();
    // The tolerance is one interval scaled by the ratio plus 2 frames, e.g. 3 × 1323 + 2 = 3971 at
    // ratio 3.
    EXPECT_NEAR(reached, static_cast<double>(input.size()) - engine.InputLatency() - engine.OutputLatency(),
                ratio * kInterval + 2);
  }
}

TEST(SpectralStretch, AboveTheTonalityLimitATransposedToneIsNoLongerASteadyTone) {
  // A 6 kHz tone shifted up an octave: tonal below the limit, noise-like above it.
  const std::vector<float> input = Sine(6000, 2 * kRate);
  // Shifts the tone an octave in a fresh engine with the given tonality limit and returns the
  // share of spectral power within 4 Hz of 12 kHz.
  auto steadiness = [&](float limit) {
    SpectralStretch engine;
    engine.Configure(1, kBlock, kInterval, false);
    engine.SetTransposeSemitones(12, limit);
    const std::vector<float> output = Stretch(engine, input, 1.0);
    // Energy within ±4 Hz of 12 kHz against all energy, over 0.75 s.
    constexpr int kSize = 32768;
    RealFft fft(kSize);
    std::vector<float> part(output.begin() + kRate / 2, output.begin() + kRate / 2 + kSize);
    for (int i = 0; i < kSize; ++i) {
      // A Hann window keeps the tone's leakage out of the far bins, which would otherwise count as
      // spread.
      part[static_cast<std::size_t>(i)] *= static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / kSize));
    }
    std::vector<RealFft::Complex> spectrum(kSize / 2 + 1);
    fft.Forward(part.data(), spectrum.data());
    double near = 0, all = 0;
    for (int k = 0; k <= kSize / 2; ++k) {
      const double power = std::norm(spectrum[static_cast<std::size_t>(k)]);
      all += power;
      // Bins are 44100/32768 ≈ 1.35 Hz apart, so k = 8914 to 8919, six bins, count as near 12 kHz.
      if (std::abs(k * static_cast<double>(kRate) / kSize - 12000) < 4) near += power;
    }
    return near / all;
  };
  const double no_limit = steadiness(0);
  // Limits are fractions of the sample rate: 15000 Hz ≈ 0.340 lies above the 12 kHz output and
  // 8000 Hz ≈ 0.181 below it.
  const double limit_above = steadiness(15000.0f / kRate);
  const double limit_below = steadiness(8000.0f / kRate);
  EXPECT_GT(no_limit, 0.9);     // a clean tone
  EXPECT_GT(limit_above, 0.9);
  EXPECT_LT(limit_below, 0.5);  // spread like noise
}

TEST(ComplexFft, SizesThatFactorBadlyGiveTheSameTransformAsTheDefinition) {
  // 1322 = 2 × 661 has a large prime factor, and 30 and 14 mix small primes; none is a power of
  // two.
  for (int size : {1322, 30, 14}) {
    SCOPED_TRACE(size);
    ComplexFft fft(size);
    std::vector<ComplexFft::Complex> in(static_cast<std::size_t>(size)), out(static_cast<std::size_t>(size));
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-1, 1);
    for (auto& x : in) x = {value(random), value(random)};
    fft.Forward(in.data(), out.data());
    double worst = 0;
    // Every 7th bin is checked against a direct DFT summed in double precision.
    for (int k = 0; k < size; k += 7) {
      std::complex<double> sum;
      for (int n = 0; n < size; ++n) {
        sum += std::complex<double>(in[static_cast<std::size_t>(n)]) *
               std::polar(1.0, -2 * std::numbers::pi * (static_cast<long long>(n) * k % size) / size);
      }
      worst = std::max(worst, std::abs(sum - std::complex<double>(out[static_cast<std::size_t>(k)])));
    }
    // The allowed error grows with the square root of the size.
    EXPECT_LT(worst, 1e-3 * std::sqrt(size));
  }
}

}  // namespace
}  // namespace kestrel
