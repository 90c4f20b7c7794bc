// The spectral processor's adapter around an engine that records what it is asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "audio/audio.h"
#include "audio/support/generated_sources.h"
#include "audio/support/null_output_fixture.h"
#include "storage/settings.h"
#include "tempo/signalsmith_processor.h"

namespace kestrel {
namespace {

constexpr int kRate = 44100;

using test::FrameCounterSource;

// Copies (or picks from) its input, and says its output lags its input by its two latencies.
class FakeEngine final : public StretchEngine {
 public:
  // The input and output counts asked in one Process call.
  struct Call {
    int input, output;
  };
  // What the adapter asked of the engine, shared so the test can read it after the processor owns
  // the engine; tonality starts at -1 so a call that sets 0 can be told from no call.
  struct Log {
    int channels = 0, block = 0, interval = 0;
    bool split = false;
    float semitones = 0, tonality = -1;
    int transpositions = 0, resets = 0;
    std::vector<Call> calls;
  };
  explicit FakeEngine(std::shared_ptr<Log> log) : log_(std::move(log)) {}

  void Configure(int channels, int block, int interval, bool split) override {
    log_->channels = channels;
    log_->block = block;
    log_->interval = interval;
    log_->split = split;
  }
  void SetTransposeSemitones(float semitones, float tonality) override {
    log_->semitones = semitones;
    log_->tonality = tonality;
    ++log_->transpositions;
  }
  void Reset() override {
    ++log_->resets;
    // fed_ restarts so the reported position counts from the reset.
    fed_ = 0;
  }
  // Fixed latencies of 100 and 50 frames, so the adapter primes with 150 and the fake's position
  // trails its fed input by 150.
  int InputLatency() const override { return 100; }
  int OutputLatency() const override { return 50; }
  void Process(const float* const* inputs, int input_count, float* const* outputs,
               int output_count) override {
    log_->calls.push_back({input_count, output_count});
    for (int c = 0; c < log_->channels; ++c) {
      for (int i = 0; i < output_count; ++i) {
        // Picks input i·in/out rounded down, capped at the last input: with 1024 in and 512 out,
        // output i takes input 2i; with equal counts it copies.
        const int from = std::min(input_count - 1, static_cast<int>(static_cast<long long>(i) * input_count / output_count));
        outputs[c][i] = inputs[c][from];
      }
    }
    fed_ += input_count;
  }
  // Reports a lag of both latencies though its copy has none, so the adapter's position arithmetic
  // can be checked.
  double NextOutputInputPosition() const override { return static_cast<double>(fed_ - 150); }

 private:
  std::shared_ptr<Log> log_;
  long long fed_ = 0;
};

class SignalsmithAdapterTest : public test::NullOutputTest {
 protected:
  void SetUp() override {
    TheSettings() = Settings{};
    test::NullOutputTest::SetUp();
  }
  void TearDown() override {
    processor_.reset();
    // Tests that free the source themselves set source_ to 0, so teardown does not free it twice.
    if (source_ != 0) audio::FreeStream(source_);
    test::NullOutputTest::TearDown();
    TheSettings() = Settings{};
  }

  // A processor over `frames` counted frames, created, its stream not played: the test reads
  // the output itself.
  void Start(std::int64_t frames, float tempo = 0) {
    source_ = audio::CreateSourceStream(std::make_unique<FrameCounterSource>(kRate, frames),
                                        audio::kStreamDecode);
    ASSERT_NE(source_, 0u);
    // The processor owns the engine; the shared log lets the test still see what the engine was
    // asked.
    processor_ = std::make_unique<SignalsmithProcessor>(std::make_unique<FakeEngine>(log_));
    processor_->SetTempo(tempo);
    // Create configures, resets and primes the engine, which is why tests replace log_ before
    // calling Start.
    ASSERT_NE(processor_->Create(source_, kRate), 0u);
  }

  // Reads output until `frames` have come or the output ends; what came.
  std::vector<float> Read(std::int64_t frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    std::int64_t got = 0;
    while (got < frames) {
      // ReadOutput may give fewer frames than asked; 0 means the end and a negative value a
      // failure, and either stops the loop.
      const std::int64_t n = processor_->ReadOutput(out.data() + got * 2, frames - got);
      if (n <= 0) break;
      got += n;
    }
    out.resize(static_cast<std::size_t>(got) * 2);
    return out;
  }

  std::shared_ptr<FakeEngine::Log> log_ = std::make_shared<FakeEngine::Log>();
  audio::Handle source_ = 0;
  std::unique_ptr<SignalsmithProcessor> processor_;
};

TEST_F(SignalsmithAdapterTest, EachPresetConfiguresItsStftAndCreatePrimesWithTheLatency) {
  struct Case {
    int preset, block, interval;
    bool split;
  };
  // Preset 0 is a 120 ms block and 30 ms interval, preset 1 is 100 ms and 40 ms with split on:
  // 5292/1323 and 4410/1764 frames at 44100 Hz.
  for (const Case& c : {Case{0, 5292, 1323, false}, Case{1, 4410, 1764, true}}) {
    SCOPED_TRACE(c.preset);
    TheSettings().signalsmith_preset = c.preset;
    log_ = std::make_shared<FakeEngine::Log>();
    Start(kRate);
    EXPECT_EQ(log_->channels, 2);
    EXPECT_EQ(log_->block, c.block);
    EXPECT_EQ(log_->interval, c.interval);
    EXPECT_EQ(log_->split, c.split);
    EXPECT_EQ(log_->resets, 1);
    // Priming: input + output latency in, as much out, dropped; the first heard frame is 0.
    ASSERT_EQ(log_->calls.size(), 1u);
    EXPECT_EQ(log_->calls[0].input, 150);
    EXPECT_EQ(log_->calls[0].output, 150);
    const std::vector<float> first = Read(1);
    ASSERT_EQ(first.size(), 2u);
    // Priming dropped the first 150 outputs, and since the fake copies without delay those were
    // source frames 0 to 149.
    EXPECT_EQ(FrameCounterSource::Decode(first[0], first[1]), 150);  // the fake has no delay
    // One frame heard puts the source position at frame 1, whatever was primed.
    EXPECT_NEAR(processor_->NextSourceSeconds() * kRate, 1, 1e-6);
    processor_.reset();
    audio::FreeStream(source_);
    source_ = 0;
  }
}

TEST_F(SignalsmithAdapterTest, EachRefillMakesTheFramesTheRatioAsksFor) {
  struct Case {
    float tempo;
    int output;
  };
  // The ratio is (100 + tempo)/100 and each refill feeds 1024 frames asking 1024/ratio: 200 gives
  // 1024/3 ≈ 341, -75 gives 4096, 100 gives 512, -50 gives 2048.
  for (const Case& c : {Case{200, 341}, Case{-75, 4096}, Case{0, 1024}, Case{100, 512}, Case{-50, 2048}}) {
    SCOPED_TRACE(c.tempo);
    log_ = std::make_shared<FakeEngine::Log>();
    Start(10 * kRate, c.tempo);
    Read(1);
    // The priming call plus a single refill are enough for one frame.
    ASSERT_EQ(log_->calls.size(), 2u);
    EXPECT_EQ(log_->calls[1].input, 1024);
    EXPECT_EQ(log_->calls[1].output, c.output);
    processor_.reset();
    audio::FreeStream(source_);
    source_ = 0;
  }
  // Rate multiplies into the ratio, held to 10 at most.
  log_ = std::make_shared<FakeEngine::Log>();
  Start(10 * kRate, 200);
  processor_->SetRate(4);  // 3 × 4 = 12, held at 10
  Read(1);
  // 1024/10 = 102.4 gives 102 frames.
  EXPECT_EQ(log_->calls.back().output, 102);
}

TEST_F(SignalsmithAdapterTest, TheTonalityLimitIsAFractionOfTheSampleRate) {
  // 8000/44100 ≈ 0.1814; a limit of 0 stays 0.
  EXPECT_NEAR(SignalsmithProcessor::TonalityFraction(8000, 44100), 0.1814f, 1e-4);
  EXPECT_EQ(SignalsmithProcessor::TonalityFraction(0, 44100), 0.0f);
  TheSettings().tonality_limit = 8000;
  Start(kRate);
  // Create hands the setting to the engine through SetTransposeSemitones.
  EXPECT_NEAR(log_->tonality, 0.1814f, 1e-4);
  // Read again at every pitch change.
  TheSettings().tonality_limit = 0;
  // The setting is read again here, so the changed 0 reaches the engine along with the new pitch.
  processor_->SetPitch(-4);
  EXPECT_EQ(log_->semitones, -4.0f);
  EXPECT_EQ(log_->tonality, 0.0f);
}

TEST_F(SignalsmithAdapterTest, TheLastFramesComeOutOfTheEngineAndThenTheEnd) {
  // After the 150 primed come three full 1024-frame refills and then 100 frames, so the source
  // ends partway into a block.
  constexpr std::int64_t kFrames = 3 * 1024 + 150 + 100;
  Start(kFrames);
  const std::vector<float> out = Read(100 * kFrames);
  // Every frame once, the last included (what was held in the engine was played out).
  ASSERT_EQ(out.size() / 2, static_cast<std::size_t>(kFrames - 150 + 150));
  EXPECT_EQ(FrameCounterSource::Decode(out[0], out[1]), 150);
  // The last source frame is 151st from the end; the 150 after it are the engine's latency played
  // out.
  const std::size_t last = out.size() / 2 - 151;
  EXPECT_EQ(FrameCounterSource::Decode(out[2 * last], out[2 * last + 1]), kFrames - 1);
  // Then the end, and it stays the end.
  float more[2];
  // Reads after the end keep returning 0, not a failure.
  EXPECT_EQ(processor_->ReadOutput(more, 1), 0);
  EXPECT_EQ(processor_->ReadOutput(more, 1), 0);
}

TEST_F(SignalsmithAdapterTest, ASeekEmptiesTheQueueAndResetsTheEngineWithoutPriming) {
  // 4410/44100 = 0.1, the tonality checked after the seek.
  TheSettings().tonality_limit = 4410;
  Start(10 * kRate);
  processor_->SetPitch(2);
  Read(3000);
  const int transpositions = log_->transpositions;
  const std::size_t calls = log_->calls.size();
  // Seeking to 7 s resets the engine and sets the current pitch and tonality again.
  ASSERT_TRUE(processor_->SeekSourceFrame(7 * kRate));
  EXPECT_EQ(log_->resets, 2);
  EXPECT_EQ(log_->transpositions, transpositions + 1);
  EXPECT_EQ(log_->semitones, 2.0f);
  EXPECT_NEAR(log_->tonality, 0.1f, 1e-6);
  // No priming after a seek, only the reset; the first call after it is an ordinary 1024-frame
  // refill.
  EXPECT_EQ(log_->calls.size(), calls);  // nothing primed
  const std::vector<float> out = Read(1);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(FrameCounterSource::Decode(out[0], out[1]), 7 * kRate);  // nothing from before
  EXPECT_EQ(log_->calls.back().input, 1024);
}

}  // namespace
}  // namespace kestrel
