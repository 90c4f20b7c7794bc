// Playing channels on the null device and checking the recorded mix: duration, pitch under a
// changed rate, level under volume, and the end of the heard output.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "audio/audio.h"
#include "audio/support/generated_sources.h"
#include "audio/support/null_output_fixture.h"

namespace kestrel::audio {
namespace {

using test::FrameCounterSource;
using test::NullOutputTest;
using test::SineSource;

using PlaybackTest = NullOutputTest;

Handle PlaySine(int rate, int channels, double frequency, float amplitude, double seconds,
                float frequency_attribute = 0, float volume = 1) {
  const Handle channel = CreateSourceStream(
      std::make_unique<SineSource>(rate, channels, frequency, amplitude,
                                   static_cast<std::int64_t>(std::llround(seconds * rate))),
      0);
  EXPECT_NE(channel, 0u) << LastError();
  if (frequency_attribute != 0) {
    EXPECT_TRUE(SetAttribute(channel, Attribute::kFrequency, frequency_attribute));
  }
  if (volume != 1) {
    EXPECT_TRUE(SetAttribute(channel, Attribute::kVolume, volume));
  }
  EXPECT_TRUE(Play(channel, false));
  return channel;
}

// FrameCounterSource stores each frame's index in the frame's two samples, so decoding the
// recording frame by frame shows any dropped, repeated or altered frame when the source runs at
// its own rate.
TEST_F(PlaybackTest, PlaysEveryFrameOfTheSourceUntouchedAtItsOwnRate) {
  // The extra 123 frames keep the length off a 1024-frame boundary: 44223 = 43 × 1024 + 191, so
  // the last device period is only partly filled with sound.
  constexpr std::int64_t kFrames = 44100 + 123;
  const Handle channel = CreateSourceStream(std::make_unique<FrameCounterSource>(44100, kFrames), 0);
  ASSERT_TRUE(Play(channel, false));
  ASSERT_TRUE(WaitUntilStopped(channel));
  const auto wav = TakeRecording();
  ASSERT_EQ(test::SoundFrames(wav), kFrames);
  // The recording is interleaved stereo, so frame f sits at samples 2f and 2f+1.
  for (std::int64_t f = 0; f < kFrames; ++f) {
    ASSERT_EQ(FrameCounterSource::Decode(wav.samples[2 * f], wav.samples[2 * f + 1]), f);
  }
}

struct DurationCase {
  const char* name;
  int source_rate;
  int channels;
  float frequency_attribute;  // 0: the source's own rate
  // The source always holds one second of frames, so this is 1 divided by frequency_attribute /
  // source_rate: for example 88200 / 44100 = 2 gives 0.5 s.
  double expected_seconds;
};

class DurationTest : public NullOutputTest, public ::testing::WithParamInterface<DurationCase> {};

// Every case plays the same one-second sine and turns the recorded sound frames into seconds at
// kMixRate, whatever the source's own rate. The tolerance of four mix frames leaves room for the
// rate conversion at the edges of the sound.
TEST_P(DurationTest, RecordedSoundLastsAsLongAsTheRateSays) {
  const DurationCase& c = GetParam();
  const Handle channel = PlaySine(c.source_rate, c.channels, 500, 0.5f, 1.0, c.frequency_attribute);
  ASSERT_TRUE(WaitUntilStopped(channel));
  const auto wav = TakeRecording();
  const double seconds = static_cast<double>(test::SoundFrames(wav)) / kMixRate;
  EXPECT_NEAR(seconds, c.expected_seconds, 4.0 / kMixRate) << c.name;
}

// The last case plays at 72000 / 48000 = 1.5 times its rate, so its one second of source should
// last 1 / 1.5 ≈ 0.667 s.
INSTANTIATE_TEST_SUITE_P(
    Rates, DurationTest,
    ::testing::Values(DurationCase{"native", 44100, 2, 0, 1.0},
                      DurationCase{"48k source", 48000, 2, 0, 1.0},
                      DurationCase{"22k mono", 22050, 1, 0, 1.0},
                      DurationCase{"six channels", 48000, 6, 0, 1.0},
                      DurationCase{"rate 2", 44100, 2, 88200, 0.5},
                      DurationCase{"rate 0.5", 44100, 2, 22050, 2.0},
                      DurationCase{"rate 1.5 of 48k", 48000, 2, 72000, 1.0 / 1.5}),
    [](const auto& info) {
      // Test parameter names may hold only letters, digits and underscores, so every other
      // character becomes '_': "rate 1.5 of 48k" turns into "rate_1_5_of_48k". The names must
      // still differ after this.
      std::string name = info.param.name;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// The pitch follows frequency_attribute / source_rate: 88200 / 44100 = 2 takes 441 Hz to 882 Hz,
// 33075 / 44100 = 0.75 takes 1000 Hz to 750 Hz, and a 48 kHz source at its own rate stays at 1000
// Hz after conversion to the mix rate.
TEST_F(PlaybackTest, RateTwoDoublesThePitchAndOtherRatesKeepIt) {
  struct Case {
    int source_rate;
    double tone;
    float frequency_attribute;
    double expected_tone;
  };
  // Each sound is played to its end and freed before the next one starts, so the single recording
  // holds the three sounds one after another.
  for (const Case& c : {Case{44100, 441, 88200, 882}, Case{48000, 1000, 0, 1000},
                        Case{44100, 1000, 33075, 750}}) {
    const Handle channel = PlaySine(c.source_rate, 2, c.tone, 0.5f, 1.0, c.frequency_attribute);
    ASSERT_TRUE(WaitUntilStopped(channel));
    ASSERT_TRUE(FreeStream(channel));
  }
  const auto wav = TakeRecording();
  // The three sounds follow one another; measure the middle of each.
  std::int64_t start = 0;
  // This list must match the first loop case for case and in the same order, because the start
  // offset of each sound builds on the sounds before it.
  for (const Case& c : {Case{44100, 441, 88200, 882}, Case{48000, 1000, 0, 1000},
                        Case{44100, 1000, 33075, 750}}) {
    const double rate = c.frequency_attribute == 0 ? c.source_rate : c.frequency_attribute;
    // The sound's length in mix frames. For the first case it is kMixRate × 44100 / 88200, which
    // is half of kMixRate. The next offset rounds it up to whole periods; a length of 22050 rounds
    // to 22 × 1024 = 22528.
    const auto length = static_cast<std::int64_t>(kMixRate * c.source_rate / rate);
    // Only the middle half of each sound is measured, starting a quarter of the way in, so its
    // edges and the silence between sounds stay out. The pitch must match to within 0.5%.
    EXPECT_NEAR(test::MeasuredFrequency(wav, 0, start + length / 4, length / 2), c.expected_tone,
                c.expected_tone * 0.005);
    // Each sound ends on a whole device period (silence pads it to 1024 frames).
    start += (length + 1023) / 1024 * 1024;
  }
}

// The three volumes, including 2.0 above unity, are set before play, and each is read back
// unchanged. The recorded RMS must grow in proportion to the volume.
TEST_F(PlaybackTest, VolumeScalesLinearlyAndAmplifiesAboveOne) {
  ASSERT_TRUE(SetConfig(Config::kVolumeCurve, 1));  // accepted, and bends nothing
  const float volumes[] = {0.5f, 1.0f, 2.0f};
  for (float volume : volumes) {
    // Each sound is 0.5 s, which is 22050 frames of a 0.4-amplitude, 1000 Hz sine.
    const Handle channel = PlaySine(44100, 2, 1000, 0.4f, 0.5, 0, volume);
    ASSERT_TRUE(WaitUntilStopped(channel));
    float read_back = 0;
    ASSERT_TRUE(GetAttribute(channel, Attribute::kVolume, &read_back));
    EXPECT_EQ(read_back, volume);
    ASSERT_TRUE(FreeStream(channel));
  }
  const auto wav = TakeRecording();
  // Each sound starts on a whole period: 22050 frames round up to 22 × 1024 = 22528, so sound i
  // begins at frame i × 22528.
  const std::int64_t length = 22050, period = (length + 1023) / 1024 * 1024;
  // A sine of amplitude A has an RMS of A / √2, here about 0.283. At volume 2 the expected RMS is
  // about 0.566.
  const double unit_rms = 0.4 / std::sqrt(2.0);
  for (int i = 0; i < 3; ++i) {
    // From the very first frame: a volume set before play does not glide in from 1.
    EXPECT_NEAR(test::Rms(wav, 0, i * period, length), unit_rms * volumes[i], unit_rms * 0.01)
        << "volume " << volumes[i];
  }
  // Puts the curve back to 0 so later tests run with the default.
  ASSERT_TRUE(SetConfig(Config::kVolumeCurve, 0));
}

// The end sync reports the channel that ended. Its position, its state and how many times it fired
// are saved for checking once the channel has stopped. Because the sync is not one-shot, it fires
// again when the channel is replayed.
TEST_F(PlaybackTest, EndSyncFiresOnceWhenTheLastFrameHasBeenHeard) {
  constexpr std::int64_t kFrames = 30000;
  const Handle channel =
      CreateSourceStream(std::make_unique<FrameCounterSource>(44100, kFrames), 0);
  // The callback writes these and the test thread reads them, so they are atomics. The sleep after
  // WaitUntilStopped gives a late callback time to run.
  std::atomic<int> fired{0};
  std::atomic<std::int64_t> position_at_end{-1};
  std::atomic<int> state_at_end{-1};
  ASSERT_NE(SetSync(channel, SyncType::kEnd, false,
                    [&](Handle, Handle ended) {
                      position_at_end = GetPosition(ended);
                      state_at_end = static_cast<int>(IsActive(ended));
                      ++fired;
                    }),
            0u);
  ASSERT_TRUE(Play(channel, false));
  ASSERT_TRUE(WaitUntilStopped(channel));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(fired.load(), 1);
  // 30000 stereo float frames at 8 bytes each is 240000 bytes, so at the callback the position
  // already stands at the very end.
  EXPECT_EQ(position_at_end.load(), kFrames * 8);
  EXPECT_EQ(position_at_end.load(), GetLength(channel));
  EXPECT_EQ(state_at_end.load(), static_cast<int>(ActiveState::kStopped));
  EXPECT_EQ(test::SoundFrames(TakeRecording()), kFrames);

  // Playing it again plays it from the start, and ends (and syncs) once more.
  ASSERT_TRUE(Play(channel, false));
  ASSERT_TRUE(WaitUntilStopped(channel));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(fired.load(), 2);
}

// At real-time speed with a 500 ms buffer, the 0.6 s sound (26460 frames) is decoded well before
// it is heard. The position has to report what is heard, and the end sync must wait about 0.6 s,
// until the last frame is heard.
TEST_F(PlaybackTest, InRealTimeTheEndSyncWaitsForTheHeardEndNotTheDecodedOne) {
  SetNullDeviceSpeed(1);
  ASSERT_TRUE(SetConfig(Config::kBufferMs, 500));
  const auto started = std::chrono::steady_clock::now();
  // -1 means the sync has not fired yet.
  std::atomic<double> fired_after{-1};
  const Handle channel = CreateSourceStream(
      std::make_unique<SineSource>(44100, 2, 440, 0.2f, 44100 * 6 / 10), 0);
  ASSERT_NE(SetSync(channel, SyncType::kEnd, true,
                    [&](Handle, Handle) {
                      fired_after = std::chrono::duration<double>(
                                        std::chrono::steady_clock::now() - started)
                                        .count();
                    }),
            0u);
  ASSERT_TRUE(Play(channel, false));
  // Half way, what is heard lags what has been decoded (already the whole sound).
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // GetPosition reports heard bytes, and they are turned into seconds here. After 300 ms that must
  // be between 0.15 and 0.45 s, while the channel is still playing.
  const double heard = BytesToSeconds(channel, GetPosition(channel));
  EXPECT_GT(heard, 0.15);
  EXPECT_LT(heard, 0.45);
  EXPECT_EQ(IsActive(channel), ActiveState::kPlaying);
  ASSERT_TRUE(WaitUntilStopped(channel, std::chrono::seconds(5)));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The sync must not fire before the sound has played out at about 0.6 s, and must fire well
  // before 0.9 s.
  EXPECT_GE(fired_after.load(), 0.58);
  EXPECT_LT(fired_after.load(), 0.9);
}

// On a stepped clock the device mixes only when told to, so each stop falls after exactly 0.1 s of
// heard sound. Each Play must resume from the first frame not yet heard.
TEST_F(PlaybackTest, StopThenPlayGoesOnFromWhatWasHeardWithoutGapOrRepeat) {
  constexpr std::int64_t kFrames = 3 * 44100;
  SetNullDeviceStepped();  // the stops must land before the end
  const Handle channel = CreateSourceStream(std::make_unique<FrameCounterSource>(44100, kFrames), 0);
  ASSERT_TRUE(Play(channel, false));
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(AdvanceNullDevice(0.1));
    ASSERT_TRUE(Stop(channel));
    EXPECT_EQ(IsActive(channel), ActiveState::kStopped);
    ASSERT_TRUE(Play(channel, false));
  }
  // Back to a running clock, so the rest of the sound plays out without further steps.
  SetNullDeviceSpeed(0);
  ASSERT_TRUE(WaitUntilStopped(channel));
  const auto wav = TakeRecording();
  // Real-time speeds record silence while stopped: drop it, the sound must run on unbroken.
  std::vector<std::int64_t> heard;
  // Only frames whose left sample is nonzero are kept, which relies on every counter frame having
  // a nonzero left sample.
  for (std::int64_t f = 0; f < wav.frames(); ++f) {
    if (wav.samples[2 * f] != 0.0f) {
      heard.push_back(FrameCounterSource::Decode(wav.samples[2 * f], wav.samples[2 * f + 1]));
    }
  }
  // Exactly 132300 frames in order 0, 1, 2, … show that the three stops lost and repeated nothing.
  ASSERT_EQ(static_cast<std::int64_t>(heard.size()), kFrames);
  for (std::int64_t f = 0; f < kFrames; ++f) ASSERT_EQ(heard[static_cast<std::size_t>(f)], f);
}

// Tests that must know how much has been heard step the clock: time stands still between steps,
// and each step mixes exactly the frames asked for, sound or silence.
TEST_F(PlaybackTest, TheSteppedClockMixesExactlyWhatIsHandedOut) {
  // Each step mixes exactly its length even while paused. Steps of 0.5 + 0.25 + 1.0 s give 1.75 s,
  // or 77175 frames, in the recording, but the position stops at 0.75 s during the pause.
  SetNullDeviceStepped();
  const Handle channel = PlaySine(44100, 2, 440, 0.2f, 3.0);
  EXPECT_EQ(GetPosition(channel), 0);
  ASSERT_TRUE(AdvanceNullDevice(0.5));
  EXPECT_DOUBLE_EQ(BytesToSeconds(channel, GetPosition(channel)), 0.5);
  ASSERT_TRUE(AdvanceNullDevice(0.25));
  EXPECT_DOUBLE_EQ(BytesToSeconds(channel, GetPosition(channel)), 0.75);
  ASSERT_TRUE(Pause(channel));
  ASSERT_TRUE(AdvanceNullDevice(1.0));
  EXPECT_DOUBLE_EQ(BytesToSeconds(channel, GetPosition(channel)), 0.75);
  EXPECT_EQ(TakeRecording().frames(), std::int64_t{44100} * 7 / 4);
  // Back to a running clock, the step is refused.
  SetNullDeviceSpeed(0);
  EXPECT_FALSE(AdvanceNullDevice(0.1));
}

TEST_F(PlaybackTest, PauseHoldsThePositionAndPlayResumes) {
  SetNullDeviceStepped();
  const Handle channel = PlaySine(44100, 2, 440, 0.2f, 3.0);
  ASSERT_TRUE(AdvanceNullDevice(0.2));
  ASSERT_TRUE(Pause(channel));
  EXPECT_EQ(IsActive(channel), ActiveState::kPaused);
  // Pausing an already paused channel fails and reports kErrorAlready.
  EXPECT_FALSE(Pause(channel));
  EXPECT_EQ(LastError(), kErrorAlready);
  const std::int64_t paused_at = GetPosition(channel);
  ASSERT_TRUE(AdvanceNullDevice(0.5));
  EXPECT_EQ(GetPosition(channel), paused_at);
  SetNullDeviceSpeed(0);
  ASSERT_TRUE(Play(channel, false));
  ASSERT_TRUE(WaitUntilStopped(channel));
  const auto wav = TakeRecording();
  std::int64_t sound = 0;
  // Counts frames whose left sample is nonzero. The 0.5 s of silence recorded during the pause is
  // left out, so about 3 s of sound remain. The tolerance of 441 frames allows for sine samples
  // that land exactly on zero.
  for (std::int64_t f = 0; f < wav.frames(); ++f) sound += wav.samples[2 * f] != 0.0f;
  EXPECT_NEAR(sound, 3 * 44100, 44100 / 100);  // the sine crosses zero now and then
}

}  // namespace
}  // namespace kestrel::audio
