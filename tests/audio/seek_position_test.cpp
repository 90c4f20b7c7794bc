// Positions, lengths and seeking: in bytes of the channel's float format and in seconds, and
// sample-accurate in what is heard.
#include <gtest/gtest.h>

#include <vector>

#include "audio/audio.h"
#include "audio/support/generated_sources.h"
#include "audio/support/null_output_fixture.h"

namespace kestrel::audio {
namespace {

using test::FrameCounterSource;
using test::NullOutputTest;

using SeekTest = NullOutputTest;

// Positions and lengths are byte offsets into the channel's float data: two channels × 4 bytes per
// frame.
constexpr std::int64_t kBytesPerFrame = 8;  // stereo float

// The frame numbers heard, in order, with the silence of the null device left out.
std::vector<std::int64_t> HeardFrames(const test::WavContents& wav) {
  // A frame whose left sample is zero is treated as device silence and skipped. Every other frame
  // is decoded back to its counter value.
  std::vector<std::int64_t> frames;
  for (std::int64_t f = 0; f < wav.frames(); ++f) {
    if (wav.samples[2 * f] != 0.0f) {
      frames.push_back(FrameCounterSource::Decode(wav.samples[2 * f], wav.samples[2 * f + 1]));
    }
  }
  return frames;
}

// Where the heard frames stop following one another.
std::vector<std::size_t> Jumps(const std::vector<std::int64_t>& frames) {
  // Each entry is the index of the first frame after a break, where a frame does not follow its
  // predecessor by one. An unbroken run gives an empty list.
  std::vector<std::size_t> jumps;
  for (std::size_t i = 1; i < frames.size(); ++i) {
    if (frames[i] != frames[i - 1] + 1) jumps.push_back(i);
  }
  return jumps;
}

// The length is 5 s = 220500 frames = 1764000 bytes. For 1.5 s, SecondsToBytes gives 66150 frames
// = 529200 bytes.
TEST_F(SeekTest, LengthAndPositionsInBytesAndSeconds) {
  const Handle channel =
      CreateSourceStream(std::make_unique<FrameCounterSource>(44100, 5 * 44100), 0);
  EXPECT_EQ(GetLength(channel), 5 * 44100 * kBytesPerFrame);
  EXPECT_DOUBLE_EQ(BytesToSeconds(channel, GetLength(channel)), 5.0);
  EXPECT_EQ(SecondsToBytes(channel, 1.5), 66150 * kBytesPerFrame);
  EXPECT_EQ(GetPosition(channel), 0);

  struct Case {
    std::int64_t bytes;
    bool accepted;
    std::int64_t position;  // after the call
  };
  // An offset 3 bytes into a frame lands on the frame's start. The exact end is accepted. One
  // frame past the end, or a negative offset, fails with kErrorPosition and leaves the last
  // accepted position, the end, unchanged.
  for (const Case& c : {Case{12345 * kBytesPerFrame, true, 12345 * kBytesPerFrame},
                        Case{12345 * kBytesPerFrame + 3, true, 12345 * kBytesPerFrame},
                        Case{5 * 44100 * kBytesPerFrame, true, 5 * 44100 * kBytesPerFrame},
                        Case{5 * 44100 * kBytesPerFrame + 8, false, 5 * 44100 * kBytesPerFrame},
                        Case{-8, false, 5 * 44100 * kBytesPerFrame}}) {
    EXPECT_EQ(SetPosition(channel, c.bytes, kPositionFlush), c.accepted) << c.bytes;
    if (!c.accepted) {
      EXPECT_EQ(LastError(), kErrorPosition);
    }
    EXPECT_EQ(GetPosition(channel), c.position) << c.bytes;
  }
}

// After 0.6 s of heard sound, a flushed seek to 5 s + 17 frames (220517) must make that the very
// next heard frame. The position read right after the seek may already be ahead of it, but by less
// than 0.1 s (4410 frames).
TEST_F(SeekTest, AfterASeekWhilePlayingTheFirstHeardFrameIsTheRequestedOne) {
  constexpr std::int64_t kFrames = 8 * 44100;
  constexpr std::int64_t kTarget = 5 * 44100 + 17;
  SetNullDeviceStepped();
  const Handle channel = CreateSourceStream(std::make_unique<FrameCounterSource>(44100, kFrames), 0);
  ASSERT_TRUE(Play(channel, false));
  ASSERT_TRUE(AdvanceNullDevice(0.6));
  ASSERT_TRUE(SetPosition(channel, kTarget * kBytesPerFrame, kPositionFlush));
  const std::int64_t right_after = GetPosition(channel);
  EXPECT_GE(right_after, kTarget * kBytesPerFrame);
  EXPECT_LT(right_after, (kTarget + 44100 / 10) * kBytesPerFrame);
  SetNullDeviceSpeed(0);
  ASSERT_TRUE(WaitUntilStopped(channel));

  const auto heard = HeardFrames(TakeRecording());
  const auto jumps = Jumps(heard);
  // Exactly one break: sound before the seek, then the target, with no buffered frames from before
  // the seek played after it.
  ASSERT_EQ(jumps.size(), 1u);
  EXPECT_EQ(heard.front(), 0);
  EXPECT_LT(heard[jumps[0] - 1], kTarget);
  EXPECT_EQ(heard[jumps[0]], kTarget);
  EXPECT_EQ(heard.back(), kFrames - 1);
}

// A seek while paused leaves the channel paused and moves it to exactly 4 s. After the sound ends,
// a second seek to 5 s at half rate must also start at the requested frame.
TEST_F(SeekTest, SeeksWhilePausedAndAtChangedRateStartWhereAsked) {
  constexpr std::int64_t kFrames = 6 * 44100;
  SetNullDeviceStepped();
  const Handle channel = CreateSourceStream(std::make_unique<FrameCounterSource>(44100, kFrames), 0);
  ASSERT_TRUE(Play(channel, false));
  ASSERT_TRUE(AdvanceNullDevice(0.4));
  ASSERT_TRUE(Pause(channel));
  ASSERT_TRUE(SetPosition(channel, 4 * 44100 * kBytesPerFrame));
  EXPECT_EQ(GetPosition(channel), 4 * 44100 * kBytesPerFrame);
  EXPECT_EQ(IsActive(channel), ActiveState::kPaused);
  SetNullDeviceSpeed(0);
  ASSERT_TRUE(Play(channel, false));
  ASSERT_TRUE(WaitUntilStopped(channel));
  // The same at rate 0.5, where the rate converter's state must be dropped too.
  ASSERT_TRUE(SetAttribute(channel, Attribute::kFrequency, 22050));
  ASSERT_TRUE(SetPosition(channel, 5 * 44100 * kBytesPerFrame));
  ASSERT_TRUE(Play(channel, false));
  ASSERT_TRUE(WaitUntilStopped(channel));

  const auto heard = HeardFrames(TakeRecording());
  const auto jumps = Jumps(heard);
  // Played from 0, jumped to 4 s, ended; then from 5 s at half speed (frames repeat or blend).
  ASSERT_GE(jumps.size(), 2u);
  EXPECT_EQ(heard.front(), 0);
  EXPECT_EQ(heard[jumps[0]], 4 * 44100);
  EXPECT_EQ(heard[jumps[1] - 1], kFrames - 1);
  EXPECT_EQ(heard[jumps[1]], 5 * 44100);
}

// After the sound ends, the position rests at 160000 bytes. Play with restart plays all 20000
// frames again, so the second pass starts at index kFrames with frame 0.
TEST_F(SeekTest, PlayWithRestartStartsOver) {
  constexpr std::int64_t kFrames = 20000;
  const Handle channel = CreateSourceStream(std::make_unique<FrameCounterSource>(44100, kFrames), 0);
  ASSERT_TRUE(Play(channel, false));
  ASSERT_TRUE(WaitUntilStopped(channel));
  EXPECT_EQ(GetPosition(channel), kFrames * kBytesPerFrame);
  ASSERT_TRUE(Play(channel, true));
  ASSERT_TRUE(WaitUntilStopped(channel));
  const auto heard = HeardFrames(TakeRecording());
  ASSERT_EQ(heard.size(), 2u * kFrames);
  EXPECT_EQ(heard[kFrames], 0);
}

}  // namespace
}  // namespace kestrel::audio
