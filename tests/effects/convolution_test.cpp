#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "audio/wav_writer.h"
#include "effects/convolution_reverb.h"
#include "effects/loaded_impulse_response.h"
#include "effects/impulse_response.h"
#include "storage/settings.h"
#include "support/temp_folder.h"

// The convolution reverb against direct convolution, and impulse-response files as the loader
// reads them.
namespace kestrel {
namespace {

constexpr int kRate = 44100;
constexpr int kBlock = kConvolutionBlock;

using Samples = std::vector<float>;

Samples Noise(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
  Samples out(count);
  for (float& sample : out) sample = uniform(random);
  return out;
}

// Writes interleaved float frames as a 32-bit float WAV file.
std::string WriteWav(const test::TempFolder& folder, const std::string& name, const Samples& samples,
                     int channels, int rate = kRate) {
  const std::string path = (folder.path() / name).string();
  audio::WavWriter writer;
  EXPECT_TRUE(writer.Open(path, rate, channels, audio::WavSampleFormat::kFloat32));
  EXPECT_TRUE(writer.Write(samples.data(), static_cast<std::int64_t>(samples.size()) / channels));
  EXPECT_TRUE(writer.Close());
  return path;
}

// Runs the stage over the samples in calls of varying size, as the mixer might make them.
Samples Through(DspStage& stage, Samples samples, unsigned seed = 3) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> size(1, 3000);
  const int frames = static_cast<int>(samples.size() / 2);
  for (int done = 0; done < frames;) {
    const int call = std::min(size(random), frames - done);
    stage.Process(samples.data() + 2 * done, call, 2, stage.sample_rate());
    done += call;
  }
  return samples;
}

class ConvolutionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UnloadImpulseResponseForTesting();
    values_[28] = 100;  // all wet
    values_[29] = 0;
  }
  void TearDown() override { UnloadImpulseResponseForTesting(); }

  // A stage convolving with the response at `path`.
  std::unique_ptr<ConvolutionReverb> StageWith(const std::string& path) {
    EXPECT_NE(LoadImpulseResponse(path), ImpulseLoad::kFailed);
    auto stage = std::make_unique<ConvolutionReverb>(values_, kRate, 2);
    stage->Offer(MakeConvolutionState(kRate));
    return stage;
  }

  test::TempFolder temp_;
  EffectValues values_ = DefaultEffectValues();
};

TEST_F(ConvolutionTest, ADeltaResponseGivesTheInputOneBlockLater) {
  auto stage = StageWith(WriteWav(temp_, "delta.wav", {1.0f}, 1));
  const Samples input = Noise(2 * 5000, 1);
  const Samples output = Through(*stage, input);
  for (int f = 0; f < 5000; ++f) {
    const float expected_left = f < kBlock ? 0.0f : input[2 * (f - kBlock)];
    const float expected_right = f < kBlock ? 0.0f : input[2 * (f - kBlock) + 1];
    ASSERT_NEAR(output[2 * f], expected_left, 1e-5f) << f;
    ASSERT_NEAR(output[2 * f + 1], expected_right, 1e-5f) << f;
  }
}

TEST_F(ConvolutionTest, MatchesDirectConvolutionWithALongStereoResponse) {
  constexpr int kIrFrames = 5000, kFrames = 12000;
  const Samples ir = Noise(2 * kIrFrames, 2);
  auto stage = StageWith(WriteWav(temp_, "room.wav", ir, 2));
  const Samples input = Noise(2 * kFrames, 3);
  const Samples output = Through(*stage, input);
  double error = 0, energy = 0;
  for (int f = kBlock; f < kFrames; ++f) {
    for (int c = 0; c < 2; ++c) {
      double expected = 0;
      const int n = f - kBlock;
      for (int k = 0; k < kIrFrames && k <= n; ++k) expected += double(ir[2 * k + c]) * input[2 * (n - k) + c];
      const double diff = output[2 * f + c] - expected;
      error += diff * diff;
      energy += expected * expected;
    }
  }
  EXPECT_LT(std::sqrt(error / energy), 1e-4);
}

// Long responses are convolved partly in longer partitions worked on over several blocks: the
// result is still the exact convolution, one block late, whatever the call sizes.
TEST_F(ConvolutionTest, LongResponsesMatchDirectConvolutionThroughEverySegment) {
  struct Case {
    int ir_frames;  // 60,000: the head and several partitions of the first segment; 150,000: both
    unsigned seed;
  };
  for (const Case& c : {Case{60000, 20}, Case{150000, 21}}) {
    SCOPED_TRACE(c.ir_frames);
    const Samples ir = Noise(2 * static_cast<std::size_t>(c.ir_frames), c.seed);
    auto stage = StageWith(WriteWav(temp_, "hall.wav", ir, 2));
    const int frames = c.ir_frames + 3 * kBlock + 5000;
    const Samples input = Noise(2 * static_cast<std::size_t>(frames), c.seed + 1);
    const Samples output = Through(*stage, input, c.seed + 2);
    // Every 211th frame from the second block on: each lies in a different place of the
    // segments' periods, and the sum over the whole response is checked there.
    double error = 0, energy = 0;
    for (int f = kBlock + 11; f < frames; f += 211) {
      const int n = f - kBlock;
      for (int ch = 0; ch < 2; ++ch) {
        double expected = 0;
        for (int k = 0; k < c.ir_frames && k <= n; ++k) expected += double(ir[2 * k + ch]) * input[2 * (n - k) + ch];
        const double diff = output[2 * f + ch] - expected;
        error += diff * diff;
        energy += expected * expected;
      }
    }
    EXPECT_LT(std::sqrt(error / energy), 1e-4);
  }
}

TEST_F(ConvolutionTest, ALongResponseStillLagsTheDrySignalByExactlyOneBlock) {
  // A click through a 150,000-frame response gives the response back sample for sample, one
  // block after the click, in the head and in both segments alike.
  constexpr int kIrFrames = 150000, kClick = 300;
  const Samples ir = Noise(2 * kIrFrames, 22);
  auto stage = StageWith(WriteWav(temp_, "hall.wav", ir, 2));
  Samples input(2 * static_cast<std::size_t>(kClick + kBlock + kIrFrames + 100), 0.0f);
  input[2 * kClick] = 1.0f;
  input[2 * kClick + 1] = -1.0f;
  const Samples output = Through(*stage, input, 23);
  const int frames = static_cast<int>(output.size() / 2);
  for (int f = 0; f < frames; ++f) {
    const int k = f - kClick - kBlock;
    const bool inside = k >= 0 && k < kIrFrames;
    ASSERT_NEAR(output[2 * f], inside ? ir[2 * k] : 0.0f, 1e-5f) << f;
    ASSERT_NEAR(output[2 * f + 1], inside ? -ir[2 * k + 1] : 0.0f, 1e-5f) << f;
  }
}

TEST_F(ConvolutionTest, MixAndGainFollowTheirLaw) {
  const Samples ir = Noise(3000, 4);  // mono
  const std::string path = WriteWav(temp_, "mono.wav", ir, 1);
  const Samples input = Noise(2 * 8000, 5);

  values_[28] = 0;  // all dry: the input untouched, though the engine runs
  const Samples dry = Through(*StageWith(path), input);
  EXPECT_EQ(std::memcmp(dry.data(), input.data(), input.size() * sizeof(float)), 0);

  values_[28] = 100;
  Samples same_sides = input;  // the same signal on both sides
  for (std::size_t f = 0; f < same_sides.size() / 2; ++f) same_sides[2 * f + 1] = same_sides[2 * f];
  const Samples wet = Through(*StageWith(path), same_sides);
  double level = 0;
  for (std::size_t f = 0; f < wet.size() / 2; ++f) {
    ASSERT_EQ(wet[2 * f], wet[2 * f + 1]) << "a mono response drives both sides alike, frame " << f;
    level += std::fabs(wet[2 * f]);
  }
  EXPECT_GT(level, 1.0);

  values_[29] = 6;  // +6 dB: about twice the wet signal
  const Samples louder = Through(*StageWith(path), same_sides);
  for (std::size_t i = 2 * kBlock; i < wet.size(); i += 97) {
    EXPECT_NEAR(louder[i], 1.9953f * wet[i], 1e-4f + 1e-4f * std::fabs(wet[i]));
  }
}

TEST_F(ConvolutionTest, WithoutAResponseTheAudioPassesUnchanged) {
  ConvolutionReverb stage(values_, kRate, 2);
  stage.Offer(MakeConvolutionState(kRate));  // none loaded: nothing to offer
  const Samples input = Noise(2 * 3000, 6);
  const Samples output = Through(stage, input);
  EXPECT_EQ(std::memcmp(output.data(), input.data(), input.size() * sizeof(float)), 0);
}

TEST_F(ConvolutionTest, ASeekForgetsWhatRangBefore) {
  // Long enough for both later segments, which would still hold results made before the seek.
  auto stage = StageWith(WriteWav(temp_, "long.wav", Noise(70000, 7), 1));
  Through(*stage, Noise(2 * 6000, 8));
  stage->Reset();
  const Samples after = Through(*stage, Samples(2 * 72000, 0.0f));
  EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](float s) { return s == 0.0f; }));
}

// The user picks new responses over and over while the audio thread convolves: every state is
// built here, handed over whole and freed here (run under the sanitizers, any use after free or
// unsynchronised access shows).
TEST_F(ConvolutionTest, ResponsesSwappedDuringPlaybackAreHandedOverSafely) {
  const std::string short_ir = WriteWav(temp_, "short.wav", Noise(1500, 9), 1);
  const std::string long_ir = WriteWav(temp_, "long.wav", Noise(2 * 9000, 10), 2);
  auto stage = StageWith(short_ir);
  std::atomic<bool> stop{false};
  std::atomic<long> calls{0};
  std::thread audio_thread([&] {
    Samples buffer = Noise(2 * 441, 11);
    while (!stop.load()) {
      stage->Process(buffer.data(), 441, 2, kRate);
      for (float& s : buffer) s = std::clamp(s, -1.0f, 1.0f);
      calls.fetch_add(1);
    }
  });
  for (int swap = 0; swap < 40; ++swap) {
    ASSERT_NE(LoadImpulseResponse(swap % 2 ? short_ir : long_ir), ImpulseLoad::kFailed);
    stage->Offer(MakeConvolutionState(kRate));
    const long seen = calls.load();
    while (calls.load() < seen + 5) std::this_thread::yield();
  }
  stop = true;
  audio_thread.join();
  stage->ReclaimRetired();
  EXPECT_GT(calls.load(), 200);
}

TEST(ImpulseResponseFile, ChannelsLengthsAndRatesAreTakenAsTheyShouldBe) {
  test::TempFolder temp;
  // Four channels: only the first two are used.
  Samples four(4 * 100, 0.0f);
  for (int f = 0; f < 100; ++f) {
    four[4 * f] = 0.1f;
    four[4 * f + 1] = 0.2f;
    four[4 * f + 2] = 0.9f;
  }
  const auto quad = ReadImpulseResponse(WriteWav(temp, "quad.wav", four, 4));
  ASSERT_TRUE(quad);
  EXPECT_EQ(quad->file_channels, 4);
  ASSERT_EQ(quad->frames(), 100);
  EXPECT_FLOAT_EQ(quad->left[50], 0.1f);
  EXPECT_FLOAT_EQ(quad->right[50], 0.2f);
  EXPECT_FALSE(quad->shortened);

  // Longer than 20 seconds: cut there, and it says so.
  const int rate = 8000;
  const auto cut = ReadImpulseResponse(WriteWav(temp, "cathedral.wav", Samples(rate * 25, 0.01f), 1, rate));
  ASSERT_TRUE(cut);
  EXPECT_TRUE(cut->shortened);
  EXPECT_EQ(cut->frames(), static_cast<int>(kMaxImpulseSeconds * rate));
  EXPECT_EQ(cut->left, cut->right);

  // Not audio, or no frames at all: nothing.
  EXPECT_FALSE(ReadImpulseResponse(temp.Write("text.wav", "RIFF this is not a wave file").string()));
  EXPECT_FALSE(ReadImpulseResponse(WriteWav(temp, "empty.wav", {}, 2)));
  EXPECT_FALSE(ReadImpulseResponse((temp.path() / "missing.wav").string()));
}

TEST(ImpulseResponseFile, AResponseAtAnotherRateKeepsItsTimingOnTheStream) {
  // A click 0.1 s into a 48 kHz response lands 0.1 s in at 44.1 kHz.
  ImpulseResponse response;
  response.sample_rate = 48000;
  response.left.assign(9600, 0.0f);
  response.left[4800] = 1.0f;
  response.right = response.left;
  const ImpulseResponse at_stream = ResampleImpulseResponse(response, 44100);
  EXPECT_EQ(at_stream.sample_rate, 44100);
  ASSERT_NEAR(at_stream.frames(), 8820, 1);
  const auto peak = std::max_element(at_stream.left.begin(), at_stream.left.end());
  EXPECT_EQ(peak - at_stream.left.begin(), 4410);
  EXPECT_NEAR(*peak, 44100.0 / 48000.0, 0.05);  // the click's energy is spread over fewer samples
}

}  // namespace
}  // namespace kestrel
