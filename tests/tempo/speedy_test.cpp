// The Speedy analyser and its connector to sonic, against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "tempo/speedy_analyser.h"
#include "tempo/speedy_connector.h"

namespace kestrel {
namespace {

constexpr int kRate = 44100;
constexpr int kN = 661;  // 15 ms at 44.1 kHz
constexpr double kAlpha = 0.99004983374916805;

// Each frame's energy as the analyser stores it, from its sum over bins 1 … N-1 of |X|².
double StoredEnergy(double sum, double* average) {
  *average = kAlpha * *average + (1 - kAlpha) * sum;
  return std::sqrt(std::min(sum / *average, 2.0));
}

TEST(SpeedyAnalyser, FramesAndWindowAreTheFixedOnes) {
  SpeedyAnalyser analyser(kRate);
  EXPECT_EQ(analyser.step(), 441);
  EXPECT_EQ(analyser.frame_size(), kN);
  EXPECT_NEAR(analyser.Window(0), 0.08, 1e-12);
  EXPECT_NEAR(analyser.Window(330), 1.0, 1e-12);
  EXPECT_NEAR(analyser.Window(660), 0.08, 1e-12);
  EXPECT_NEAR(analyser.Window(165), 0.54, 1e-12);  // a quarter of the way: cos = 0
  EXPECT_EQ(SpeedyAnalyser(48000).frame_size(), 720);
}

TEST(SpeedyAnalyser, PreEmphasisWindowAndEnergyMatchTheHandComputedSums) {
  // Frame 0: an impulse v at sample 330. Pre-emphasis makes it v, -0.97 v at 330, 331, and the
  // windowed pair gives |X_i|² = v²(w330² + 0.97² w331² - 2·0.97 w330 w331 cos(πi/N)), whose
  // cosines cancel over i = 1 … N-1. Frame 1: u at its last sample alone. Frame 2: silence, but
  // pre-emphasis carries -0.97 u into its first sample (the last sample of frame 1 is x[-1]).
  SpeedyAnalyser analyser(kRate);
  const double v = 16384 / 32768.0;
  const double u = -8192 / 32768.0;
  std::vector<std::int16_t> impulse(kN, 0), last(kN, 0), silence(kN, 0);
  impulse[330] = 16384;
  last[kN - 1] = -8192;
  analyser.AddFrame(impulse.data(), 0);
  analyser.AddFrame(last.data(), 1);
  analyser.AddFrame(silence.data(), 2);

  const double w330 = analyser.Window(330), w331 = analyser.Window(331);
  const double sums[] = {
      (kN - 1) * v * v * (w330 * w330 + 0.9409 * w331 * w331),
      (kN - 1) * std::pow(u * analyser.Window(kN - 1), 2),
      (kN - 1) * std::pow(0.97 * u * analyser.Window(0), 2),
  };
  double average = 2.14204;
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const double expected = StoredEnergy(sums[k], &average);
    EXPECT_NEAR(analyser.Energy(k), expected, expected * 1e-4);
  }
}

TEST(SpeedyAnalyser, HysteresisLooksTwelveFramesAheadAndEightBehindWithFloorModulo) {
  SpeedyAnalyser analyser(kRate);
  std::vector<std::int16_t> silence(kN, 0);
  std::vector<std::int16_t> loud(kN, 0);
  loud[330] = 16384;
  for (int k = 0; k < 20; ++k) analyser.AddFrame(k == 5 ? loud.data() : silence.data(), k);
  const double e5 = analyser.Energy(5);
  ASSERT_GT(e5, 0);
  EXPECT_EQ(analyser.Energy(4), 0);
  struct Case {
    std::int64_t t;
    double expected;
  };
  for (const Case& c : {Case{5, e5}, Case{3, e5 * 10 / 24}, Case{8, e5 * 5 / 16},
                        Case{-3, e5 * 4 / 24},  // before the first frame: slots by floor modulo
                        Case{13, 0}, Case{-7, 0}}) {
    SCOPED_TRACE(c.t);
    EXPECT_NEAR(analyser.EnergyWithHysteresis(c.t), c.expected, 1e-12);
  }
}

TEST(SpeedyAnalyser, TensionWaitsForItsLookAheadAndLongSilenceStaysFinite) {
  SpeedyAnalyser analyser(kRate);
  std::vector<std::int16_t> silence(kN, 0);
  double tension = 0;
  for (int k = 0; k < 12; ++k) analyser.AddFrame(silence.data(), k);
  EXPECT_FALSE(analyser.Tension(0, &tension));  // frame 12 not in yet
  // Long digital silence: the energy average decays to nothing; no 0 / 0 anywhere.
  for (int k = 12; k < 3000; ++k) {
    analyser.AddFrame(silence.data(), k);
    ASSERT_TRUE(analyser.Tension(k - 12, &tension));
    ASSERT_TRUE(std::isfinite(tension)) << k;
  }
  EXPECT_NEAR(tension, (0 - 1) * 0.25 + (0 - 0.7) * 0.5, 1e-12);  // no change, no energy
}

TEST(SpeedyAnalyser, SpeedFromTensionFollowsTheRuleAndItsFeedback) {
  struct Case {
    double tension, target, expected;
  };
  // R > 1: max(1, R + (1-R)T); R <= 1: max(0.01, min(1, R - (1-R)T)); then + max(0.01, drift × 0.1).
  SpeedFromTension above;
  for (const Case& c : {Case{0.4, 2, 1.61}, Case{-1, 2, 3.0 + 0.01}, Case{3, 2, 1.0 + 0.01}}) {
    SCOPED_TRACE(c.tension);
    EXPECT_NEAR(above.Next(c.tension, c.target, 0.1), c.expected, 1e-3);
  }
  SpeedFromTension below;
  for (const Case& c : {Case{0.4, 0.5, 0.31}, Case{-2, 0.5, 1.01}, Case{2, 0.5, 0.02}}) {
    SCOPED_TRACE(c.tension);
    EXPECT_NEAR(below.Next(c.tension, c.target, 0.1), c.expected, 1e-3);
  }
  // Without feedback nothing is added, and the totals still count.
  SpeedFromTension plain;
  EXPECT_DOUBLE_EQ(plain.Next(0, 2, 0), 2.0);
  EXPECT_DOUBLE_EQ(plain.total, 0.005);
  EXPECT_DOUBLE_EQ(plain.total_target, 0.005);
  // When the output runs long, the feedback speeds up more than its floor.
  SpeedFromTension late;
  late.total = 1.0;
  EXPECT_NEAR(late.Next(0, 2, 0.1), 2.0 + 0.1, 1e-12);
}

TEST(SpeedyConnector, FullScaleSamplesAreHeldInsteadOfWrapping) {
  struct Case {
    float in;
    std::int16_t out;
  };
  for (const Case& c : {Case{1.0f, 32767}, Case{1.5f, 32767}, Case{-1.0f, -32768}, Case{-2.0f, -32768},
                        Case{0.5f, 16384}, Case{-0.25f, -8192}, Case{0.99999f, 32767}}) {
    EXPECT_EQ(ToSonicSample(c.in), c.out) << c.in;
  }
  // Through sonic at speed 1, a full-scale square stays a square of the same sign.
  for (bool nonlinear : {false, true}) {
    SCOPED_TRACE(nonlinear);
    SpeedyConnector connector(kRate, 1, nonlinear ? 1 : 0, 0);
    connector.SetSpeed(1);
    std::vector<float> square(kRate / 2);
    for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i / 100) % 2 ? -1.2f : 1.2f;
    connector.Write(square.data(), static_cast<std::int64_t>(square.size()));
    connector.Flush();
    std::vector<float> out;
    connector.ReadAvailable(&out);
    ASSERT_FALSE(out.empty());
    float smallest = 1, largest = -1;
    int crossings = 0;
    for (std::size_t i = 1; i < out.size(); ++i) {
      smallest = std::min(smallest, out[i]);
      largest = std::max(largest, out[i]);
      if ((out[i] > 0) != (out[i - 1] > 0)) ++crossings;
    }
    EXPECT_GE(smallest, -1.001f);
    EXPECT_LE(largest, 1.0f);
    EXPECT_GE(largest, 0.99f);
    // A 220.5 Hz square over half a second changes sign about 220 times, and no more.
    EXPECT_LT(crossings, 240);
  }
}

TEST(SpeedyConnector, WritesOfOneFrameAndOfManyGiveTheSameOutput) {
  std::vector<float> input(2 * kRate * 2);
  for (std::size_t i = 0; i < input.size() / 2; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Bursts of a tone with silence between them, so the speed varies.
    const float value = std::fmod(t, 0.4) < 0.25
                            ? static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * (200 + 300 * t) * t))
                            : 0.0f;
    input[2 * i] = value;
    input[2 * i + 1] = 0.5f * value;
  }
  auto run = [&](std::int64_t write) {
    SpeedyConnector connector(kRate, 2, 1, 0);
    connector.SetSpeed(2);
    std::vector<float> out;
    for (std::int64_t at = 0; at < static_cast<std::int64_t>(input.size() / 2); at += write) {
      const std::int64_t count = std::min<std::int64_t>(write, static_cast<std::int64_t>(input.size() / 2) - at);
      connector.Write(input.data() + at * 2, count);
      connector.ReadAvailable(&out);
    }
    connector.Flush();
    connector.ReadAvailable(&out);
    return out;
  };
  const std::vector<float> single = run(1);
  const std::vector<float> blocks = run(2048);
  ASSERT_EQ(single.size(), blocks.size());
  EXPECT_EQ(single, blocks);
  // Twice as fast on average: close to half the input.
  EXPECT_NEAR(static_cast<double>(single.size()) / 2, input.size() / 4.0, input.size() / 4.0 * 0.1);
}

}  // namespace
}  // namespace kestrel
