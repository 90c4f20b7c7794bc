// The Speedy and spectral processors as the opener uses them, heard through the null device:
// lengths, pitch, rate, seeks, the end and their failures, each in the media's own time.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "audio/audio.h"
#include "audio/support/generated_sources.h"
#include "audio/support/null_output_fixture.h"
#include "storage/settings.h"
#include "tempo/buffered_tempo_processor.h"
#include "tempo/current_tempo_processor.h"

namespace kestrel {
namespace {

constexpr int kRate = 44100;

using test::FrameCounterSource;
using test::SineSource;

// The frame numbers heard, in order, with silence left out. The right channel of a counted
// frame is never within 1/128 of 0; the spectral engine's float rounding leaves a few 16-bit
// steps of noise where it plays silence.
std::vector<std::int64_t> HeardFrames(const test::WavContents& wav) {
  std::vector<std::int64_t> frames;
  for (std::int64_t f = 0; f < wav.frames(); ++f) {
    if (std::abs(wav.samples[static_cast<std::size_t>(2 * f + 1)]) > 0.004f) {
      frames.push_back(FrameCounterSource::Decode(wav.samples[static_cast<std::size_t>(2 * f)],
                                                  wav.samples[static_cast<std::size_t>(2 * f + 1)]));
    }
  }
  return frames;
}

class BufferedProcessorTest : public test::NullOutputTest, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    TheSettings() = Settings{};
    test::NullOutputTest::SetUp();
  }
  void TearDown() override {
    DestroyTempoProcessor();
    SelectTempoAlgorithm(kTempoAlgorithmSoundTouch);
    test::NullOutputTest::TearDown();
    TheSettings() = Settings{};
  }

  // A fresh processor of the algorithm under test, as the opener makes it.
  TempoProcessor& Fresh() {
    SelectTempoAlgorithm(GetParam());
    DestroyTempoProcessor();
    TempoProcessor& processor = GetTempoProcessor();
    EXPECT_EQ(processor.GetAlgorithm(), GetParam());
    return processor;
  }

  static audio::Handle Decoding(std::unique_ptr<audio::Source> source) {
    const audio::Handle channel = audio::CreateSourceStream(std::move(source), audio::kStreamDecode);
    EXPECT_NE(channel, 0u);
    return channel;
  }

  // Plays `source` to its end through a new processor; the recording of what was heard.
  test::WavContents PlayThrough(std::unique_ptr<audio::Source> source, float tempo, float pitch,
                                float output_rate = 1) {
    EXPECT_TRUE(audio::SetNullDeviceRecording(recording_.string()));
    const audio::Handle input = Decoding(std::move(source));
    TempoProcessor& processor = Fresh();
    processor.SetTempo(tempo);
    processor.SetPitch(pitch);
    const audio::Handle stream = processor.Create(input, kRate);
    EXPECT_NE(stream, 0u);
    if (output_rate != 1) audio::SetAttribute(stream, audio::Attribute::kFrequency, output_rate * kRate);
    EXPECT_TRUE(audio::Play(stream, false));
    EXPECT_TRUE(WaitUntilStopped(stream, std::chrono::seconds(120)));
    // Ended: the position is the media's end, not the output's.
    EXPECT_NEAR(processor.GetPositionSeconds(), processor.GetLengthSeconds(), 0.02);
    audio::FreeStream(input);
    return TakeRecording();
  }
};

TEST_P(BufferedProcessorTest, TempoSetsTheLengthAndKeepsThePitch) {
  // A steady tone in the range of voices (sonic looks for pitch periods of 65-400 Hz): Speedy's
  // analyser finds nothing changing and keeps the average speed.
  constexpr double kSeconds = 2.0;
  for (float tempo : {0.0f, 100.0f, -50.0f, 200.0f, -75.0f}) {
    SCOPED_TRACE(tempo);
    const test::WavContents wav = PlayThrough(
        std::make_unique<SineSource>(kRate, 2, 220, 0.5f, static_cast<std::int64_t>(kSeconds * kRate)),
        tempo, 0);
    const double expected = kSeconds * 100 / (100 + tempo);
    const std::int64_t frames = test::SoundFrames(wav);
    // The spectral engine plays the first 60 ms (its look-ahead made while priming) unstretched.
    EXPECT_NEAR(static_cast<double>(frames) / kRate, expected, expected * 0.02 + 0.05);
    EXPECT_NEAR(test::MeasuredFrequency(wav, 0, frames / 4, frames / 2), 220, 220 * 0.01);
  }
}

TEST_P(BufferedProcessorTest, PitchMovesAToneAndRateMovesBothLengthAndPitch) {
  struct Case {
    float pitch, rate;
    double seconds, hz;
  };
  for (const Case& c : {Case{12, 1, 1.5, 880}, Case{-12, 1, 1.5, 220}, Case{0, 2, 0.75, 880}}) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " rate " << c.rate);
    // The program plays its rate on the output stream; positions stay in the media's time.
    const test::WavContents wav =
        PlayThrough(std::make_unique<SineSource>(kRate, 2, 440, 0.5f, kRate * 3 / 2), 0, c.pitch, c.rate);
    const std::int64_t frames = test::SoundFrames(wav);
    EXPECT_NEAR(static_cast<double>(frames) / kRate, c.seconds, c.seconds * 0.03 + 0.01);
    EXPECT_NEAR(test::MeasuredFrequency(wav, 0, frames / 4, frames / 2), c.hz, c.hz * 0.01);
  }
}

TEST_P(BufferedProcessorTest, SeeksResumeAtTheTargetWithNothingStaleAndTheEndIsWhole) {
  // Unchanged tempo passes the frames through (Speedy's plain stretch at speed 1 copies them),
  // so each heard frame says which source frame it is.
  TheSettings().nonlinear_speedup = false;
  constexpr std::int64_t kFrames = 6 * kRate;
  constexpr std::int64_t kTarget = 4 * kRate + 17;
  audio::SetNullDeviceStepped();
  const audio::Handle input = Decoding(std::make_unique<FrameCounterSource>(kRate, kFrames));
  TempoProcessor& processor = Fresh();
  const audio::Handle stream = processor.Create(input, kRate);
  ASSERT_NE(stream, 0u);
  EXPECT_NEAR(processor.GetLengthSeconds(), 6.0, 1e-9);
  EXPECT_NEAR(processor.GetPositionSeconds(), 0.0, 1e-9);
  ASSERT_TRUE(audio::Play(stream, false));
  ASSERT_TRUE(audio::AdvanceNullDevice(1.0));
  EXPECT_NEAR(processor.GetPositionSeconds(), 1.0, 0.25);

  processor.SetPositionSeconds(static_cast<double>(kTarget) / kRate);
  EXPECT_NEAR(processor.GetPositionSeconds(), static_cast<double>(kTarget) / kRate, 0.01);
  ASSERT_TRUE(audio::AdvanceNullDevice(1.0));
  // One second on, less at most the stretcher's own delay (heard as silence).
  EXPECT_GT(processor.GetPositionSeconds(), static_cast<double>(kTarget) / kRate + 0.75);
  EXPECT_LT(processor.GetPositionSeconds(), static_cast<double>(kTarget) / kRate + 1.01);
  audio::SetNullDeviceSpeed(0);
  ASSERT_TRUE(WaitUntilStopped(stream));

  const std::vector<std::int64_t> heard = HeardFrames(TakeRecording());
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), 0);
  std::vector<std::size_t> jumps;
  for (std::size_t i = 1; i < heard.size(); ++i) {
    if (heard[i] != heard[i - 1] + 1) jumps.push_back(i);
  }
  ASSERT_EQ(jumps.size(), 1u);
  EXPECT_LT(heard[jumps[0] - 1], kRate + kRate / 4);
  EXPECT_EQ(heard[jumps[0]], kTarget);
  EXPECT_EQ(heard.back(), kFrames - 1);  // the last frame of the media is heard
  audio::FreeStream(input);
}

TEST_P(BufferedProcessorTest, ACreateThatCannotReadTheSourceFailsAndLeavesTheValues) {
  TempoProcessor& processor = Fresh();
  processor.SetTempo(30);
  const audio::Handle stale = Decoding(std::make_unique<SineSource>(kRate, 2, 440, 0.5f, kRate));
  ASSERT_TRUE(audio::FreeStream(stale));
  EXPECT_EQ(processor.Create(stale, kRate), 0u);
  EXPECT_FALSE(processor.IsActive());
  EXPECT_EQ(processor.GetTempo(), 30.0f);
  EXPECT_EQ(processor.GetLengthSeconds(), 0.0);
  EXPECT_EQ(processor.GetPositionSeconds(), 0.0);
}

TEST_P(BufferedProcessorTest, DestroyLeavesTheSourceToItsOpener) {
  TempoProcessor& processor = Fresh();
  const audio::Handle input = Decoding(std::make_unique<SineSource>(kRate, 2, 440, 0.5f, kRate));
  const audio::Handle stream = processor.Create(input, kRate);
  ASSERT_NE(stream, 0u);
  EXPECT_EQ(processor.GetSourceChannel(), input);
  DestroyTempoProcessor();
  EXPECT_FALSE(audio::FreeStream(stream));  // the stream went with the processor
  EXPECT_TRUE(audio::FreeStream(input));    // the source did not
}

// Stands for a network stream: nothing to give at first (the layer reads that as "not yet"),
// then its frames.
class StallingSource : public audio::Source {
 public:
  explicit StallingSource(std::shared_ptr<std::atomic<bool>> open) : open_(std::move(open)) {}
  audio::SourceFormat Format() const override { return {kRate, 2}; }
  std::int64_t Read(float* out, std::int64_t frames) override {
    if (!*open_) {
      audio::Fail(audio::kErrorNotAvailable);
      return -1;
    }
    const std::int64_t count = std::min(frames, kLength - next_);
    for (std::int64_t i = 0; i < count; ++i) FrameCounterSource::Encode(next_ + i, &out[2 * i], &out[2 * i + 1]);
    next_ += count;
    return count;
  }
  bool Seek(std::int64_t) override { return audio::Fail(audio::kErrorPosition); }
  std::int64_t LengthFrames() const override { return -1; }
  double NextFrameSeconds() const override { return static_cast<double>(next_) / kRate; }

 private:
  static constexpr std::int64_t kLength = kRate / 2;
  std::shared_ptr<std::atomic<bool>> open_;
  std::int64_t next_ = 0;
};

TEST_P(BufferedProcessorTest, AStreamThatIsOnlyWaitingIsNotAtItsEnd) {
  TheSettings().nonlinear_speedup = false;
  auto open = std::make_shared<std::atomic<bool>>(false);
  const audio::Handle input = Decoding(std::make_unique<StallingSource>(open));
  TempoProcessor& processor = Fresh();
  ASSERT_NE(processor.Create(input, kRate), 0u);
  EXPECT_EQ(processor.GetLengthSeconds(), 0.0);  // a live stream has no length
  auto& buffered = dynamic_cast<BufferedTempoProcessor&>(processor);
  std::vector<float> out(2 * 4096);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(buffered.ReadOutput(out.data(), 4096), -1);
    EXPECT_EQ(audio::LastError(), audio::kErrorNotAvailable);
  }
  *open = true;
  std::int64_t total = 0;
  for (std::int64_t got = 0; (got = buffered.ReadOutput(out.data(), 4096)) != 0;) {
    ASSERT_GT(got, 0);
    total += got;
  }
  // All of it came out once the stream moved (the spectral engine adds its silent start).
  EXPECT_GE(total, kRate / 2);
  EXPECT_LE(total, kRate / 2 + kRate / 5);
  DestroyTempoProcessor();
  audio::FreeStream(input);
}

INSTANTIATE_TEST_SUITE_P(Algorithms, BufferedProcessorTest,
                         testing::Values(kTempoAlgorithmSpeedy, kTempoAlgorithmSignalsmith),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param == kTempoAlgorithmSpeedy ? std::string("Speedy")
                                                                      : std::string("Spectral");
                         });

// Without an output device no played stream can be made: Create fails after priming, and gives
// back what priming read, so SoundTouch (the opener's fallback) starts at the beginning.
TEST(BufferedProcessorFailure, AStreamThatCannotBeMadeGivesBackWhatPrimingRead) {
  audio::FreeOutput();
  for (int algorithm : {kTempoAlgorithmSpeedy, kTempoAlgorithmSignalsmith}) {
    SCOPED_TRACE(algorithm);
    const audio::Handle input = audio::CreateSourceStream(
        std::make_unique<FrameCounterSource>(kRate, 2 * kRate), audio::kStreamDecode);
    ASSERT_NE(input, 0u);
    const auto processor = CreateTempoProcessor(algorithm);
    EXPECT_EQ(processor->Create(input, kRate), 0u);
    EXPECT_FALSE(processor->IsActive());
    float frame[2] = {0, 0};
    ASSERT_EQ(audio::GetData(input, frame, sizeof frame), static_cast<std::int64_t>(sizeof frame));
    EXPECT_EQ(FrameCounterSource::Decode(frame[0], frame[1]), 0);
    audio::FreeStream(input);
  }
}

}  // namespace
}  // namespace kestrel
