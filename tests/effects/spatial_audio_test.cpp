/*
 * Tests the 3D audio stage built on the HRTF set that StartSpatialAudio loads once for the whole
 * suite. Stereo makes interleaved test tones, and Through feeds a stage in calls of fixed or
 * random sizes. Each test sets entries of values_ by parameter id before building a stage with
 * Stage(), then measures channel levels with Rms and Db. The cases cover the latency and how the
 * output depends on call sizes, left and right placement, surround and rotation, the dry blend,
 * fading when the speakers turn, and the errors for a missing or broken SOFA file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "effects/hrtf_set.h"
#include "effects/spatial_audio.h"
#include "i18n/translate.h"
#include "storage/settings.h"
#include "stereo_measures.h"
#include "support/temp_folder.h"

// 3D audio with the MIT KEMAR measurements libmysofa installs: where sounds land, the latency,
// the blend with the dry signal, and what happens without a usable SOFA file.
namespace kestrel {
namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr int kLatency = SpatialAudio::kLatencyFrames;

using Samples = std::vector<float>;

// Output is interleaved left then right. A frequency or level of 0 leaves that channel silent,
// because sin(0) is 0.
Samples Stereo(int frames, double left_hz, double left_level, double right_hz, double right_level) {
  Samples out(2 * static_cast<std::size_t>(frames));
  for (int f = 0; f < frames; ++f) {
    out[2 * f] = static_cast<float>(left_level * std::sin(2 * kPi * left_hz * f / kRate));
    out[2 * f + 1] = static_cast<float>(right_level * std::sin(2 * kPi * right_hz * f / kRate));
  }
  return out;
}

// samples is taken by value, so the caller's input stays unchanged. Random call sizes run from 1
// to 2000 frames, the last call is cut to what remains, and one seed always repeats the same cuts.
Samples Through(DspStage& stage, Samples samples, int fixed_call = 0, unsigned seed = 5) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> size(1, 2000);
  const int frames = static_cast<int>(samples.size() / 2);
  for (int done = 0; done < frames;) {
    const int call = std::min(fixed_call > 0 ? fixed_call : size(random), frames - done);
    stage.Process(samples.data() + 2 * done, call, 2, kRate);
    done += call;
  }
  return samples;
}

using test::Db;
using test::Rms;

class SpatialAudioTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // An empty path asks for the default set. If it fails, every test in the suite is skipped with
    // the loader's error.
    HrtfLoad load = StartSpatialAudio("", kRate);
    ASSERT_TRUE(load.set) << "the KEMAR set of libmysofa-utils (scripts/install-deps): " << load.error;
    hrtf_ = load.set;
  }

  // The stage is given values_. TurningTheSpeakersFadesInsteadOfClicking changes an entry between
  // two Process calls and expects the change to be heard.
  SpatialAudio Stage() { return SpatialAudio(values_, kRate, 2, hrtf_); }

  static inline std::shared_ptr<const HrtfSet> hrtf_;
  EffectValues values_ = DefaultEffectValues();
};

TEST_F(SpatialAudioTest, AnImpulseComesBackOneBlockLaterHoweverTheCallsAreCut) {
  Samples input(2 * 4000, 0.0f);
  // The impulse sits at frame 1000 in both channels.
  input[2 * 1000] = input[2 * 1000 + 1] = 1.0f;
  auto first = Stage();
  // 441 frames per call is 10 ms at 44100 Hz, the reference for the random cuts.
  const Samples by_blocks = Through(first, input, 441);
  for (unsigned seed : {1u, 2u, 3u}) {
    auto stage = Stage();
    const Samples random_calls = Through(stage, input, 0, seed);
    // The output must be bit for bit the same however the calls are cut.
    ASSERT_EQ(std::memcmp(random_calls.data(), by_blocks.data(), input.size() * sizeof(float)), 0)
        << "seed " << seed;
  }
  // Nothing may come out before the impulse plus the latency. After that, both ears must carry
  // sound within kLatency + 512 frames.
  for (int f = 0; f < 1000 + kLatency; ++f) ASSERT_LT(std::fabs(by_blocks[2 * f]), 1e-6f) << f;
  EXPECT_GT(Rms(by_blocks, 0, 1000 + kLatency, 1000 + 2 * kLatency + 512), 1e-3);
  EXPECT_GT(Rms(by_blocks, 1, 1000 + kLatency, 1000 + 2 * kLatency + 512), 1e-3);
}

TEST_F(SpatialAudioTest, ASpeakerOnTheLeftIsLouderInTheLeftEar) {
  values_[31] = 90;  // the left channel's speaker at -90 degrees, the right one's at +90
  auto stage = Stage();
  const Samples left_only = Through(stage, Stereo(kRate / 2, 3000, 0.5, 0, 0));
  // The first 4096 frames are skipped so the latency's leading silence does not weigh in. Left
  // over right must exceed 6 dB.
  const double difference = Db(Rms(left_only, 0, 4096, kRate / 2) / Rms(left_only, 1, 4096, kRate / 2));
  EXPECT_GT(difference, 6.0);

  auto mirrored = Stage();
  const Samples right_only = Through(mirrored, Stereo(kRate / 2, 0, 0, 3000, 0.5));
  EXPECT_GT(Db(Rms(right_only, 1, 4096, kRate / 2) / Rms(right_only, 0, 4096, kRate / 2)), 6.0);
}

TEST_F(SpatialAudioTest, SurroundKeepsSidesAndRotationTurnsThemRound) {
  values_[33] = 1;  // 5.1
  // The same tone at the same level in both channels.
  const Samples centred = Stereo(kRate / 2, 700, 0.4, 700, 0.4);
  auto ahead = Stage();
  const Samples front = Through(ahead, centred);
  EXPECT_LT(std::fabs(Db(Rms(front, 0, 4096, kRate / 2) / Rms(front, 1, 4096, kRate / 2))), 2.0)
      << "a centred sound stays centred";

  // Noise rather than a tone: the same signal reaches each ear from several speakers, and a single
  // tone could cancel itself at one ear by chance.
  Samples left_only(2 * static_cast<std::size_t>(kRate / 2), 0.0f);
  std::mt19937 random(9);
  std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
  for (int f = 0; f < kRate / 2; ++f) left_only[2 * f] = uniform(random);
  // The same check runs with and without the rear speaker switched on, and rotation is reset to 0
  // each time.
  for (bool rear_speaker : {true, false}) {
    values_[34] = rear_speaker ? 1.0f : 0.0f;
    values_[32] = 0;
    auto facing = Stage();
    const Samples heard = Through(facing, left_only);
    EXPECT_GT(Db(Rms(heard, 0, 4096, kRate / 2) / Rms(heard, 1, 4096, kRate / 2)), 3.0)
        << "rear speaker " << rear_speaker;
    values_[32] = 180;  // turned round: the left channel's speakers are now on the right
    auto turned = Stage();
    const Samples behind = Through(turned, left_only);
    EXPECT_GT(Db(Rms(behind, 1, 4096, kRate / 2) / Rms(behind, 0, 4096, kRate / 2)), 3.0)
        << "rear speaker " << rear_speaker;
  }
}

TEST_F(SpatialAudioTest, BlendMixesWithTheDrySignalDelayedToMatch) {
  const Samples input = Stereo(kRate / 4, 440, 0.5, 660, 0.3);
  values_[30] = 0;
  auto off = Stage();
  const Samples untouched = Through(off, input);
  // A blend of 0 returns the input unchanged, with no latency added.
  EXPECT_EQ(std::memcmp(untouched.data(), input.data(), input.size() * sizeof(float)), 0);

  values_[30] = 100;
  auto all_wet = Stage();
  const Samples wet = Through(all_wet, input);
  values_[30] = 40;
  auto blended = Stage();
  const Samples mix = Through(blended, input);
  // Every 37th frame after the latency is checked. A blend of 40 means 0.4 of the wet output plus
  // 0.6 of the input from kLatency frames earlier.
  for (std::size_t f = kLatency; f < input.size() / 2; f += 37) {
    for (int c = 0; c < 2; ++c) {
      const float dry = input[2 * (f - kLatency) + c];
      ASSERT_NEAR(mix[2 * f + c], 0.4f * wet[2 * f + c] + 0.6f * dry, 1e-5f) << f;
    }
  }
}

TEST_F(SpatialAudioTest, TurningTheSpeakersFadesInsteadOfClicking) {
  const int frames = kRate / 2;
  const Samples input = Stereo(frames, 150, 0.5, 150, 0.5);
  auto stage = Stage();
  Samples output = input;
  // A quarter turn in the middle, the way a key press lands between two calls.
  stage.Process(output.data(), frames / 2, 2, kRate);
  // The turn lands exactly between two calls.
  values_[32] = 90;
  stage.Process(output.data() + 2 * (frames / 2), frames - frames / 2, 2, kRate);
  auto largest_step = [&](int from, int to) {
    float step = 0;
    for (int f = from; f < to; ++f) {
      for (int c = 0; c < 2; ++c) step = std::max(step, std::fabs(output[2 * f + c] - output[2 * (f - 1) + c]));
    }
    return step;
  };
  // The steady step is measured away from the change, after the first 4096 frames and from 1024
  // frames past the turn. The 1024 frames after the turn may jump at most 2.5 times that much.
  const float steady = std::max(largest_step(4096, frames / 2), largest_step(frames / 2 + 1024, frames));
  EXPECT_LT(largest_step(frames / 2, frames / 2 + 1024), 2.5f * steady);
}

TEST(SpatialAudioStart, WithoutAUsableSofaFileItFailsAndSaysWhy) {
  SetLanguage("en");
  test::TempFolder temp;
  // A missing file gives the fixed translated message checked below.
  const HrtfLoad missing = StartSpatialAudio((temp.path() / "missing.sofa").string(), kRate);
  EXPECT_FALSE(missing.set);
  EXPECT_EQ(missing.error,
            Translate("Failed to load phonon.dll from lib\\ folder. Make sure phonon.dll is in the lib "
                      "subfolder next to Kestrel.exe."));
  // A file with non-SOFA content must fail with an error that gives the failure code and names the
  // file.
  const HrtfLoad broken = StartSpatialAudio(temp.Write("broken.sofa", "CDF not really").string(), kRate);
  EXPECT_FALSE(broken.set);
  EXPECT_NE(broken.error.find("HRTF creation failed (error "), std::string::npos) << broken.error;
  EXPECT_NE(broken.error.find("broken.sofa"), std::string::npos) << broken.error;
}

}  // namespace
}  // namespace kestrel
