// An idle player costs nothing: once nothing plays (stopped, paused, at the end), the update
// thread and the device's own thread stop waking, and SDL's stream is closed; Play wakes them
// and sound goes on. The wake-ups are counted by the layer, not timed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "audio/audio.h"
#include "audio/mix_probe.h"
#include "audio/support/generated_sources.h"
#include "support/scoped_env.h"
#include "support/wait_until.h"

namespace kestrel::audio {
namespace {

using namespace std::chrono_literals;

using test::WaitUntil;

Handle MakeSine(double seconds) {
  return CreateSourceStream(std::make_unique<test::SineSource>(
                                44100, 2, 440, 0.2f, static_cast<std::int64_t>(seconds * 44100)),
                            0);
}

struct Wakeups {
  std::uint64_t update = UpdatePasses();
  std::uint64_t device = DeviceWakeups();
  std::uint64_t mixes = MixOutputCalls();
};

// While idle for a while (the old layer mixed every 10 ms and filled every 100 ms, so a third
// of a second held 30 mixes and 3 passes): at most a stray wake-up from the moment of parking.
void ExpectNoWakeupsWhileIdle() {
  ASSERT_TRUE(WaitUntil(UpdateThreadParked));
  const Wakeups before;
  std::this_thread::sleep_for(300ms);
  const Wakeups after;
  EXPECT_LE(after.update - before.update, 1u);
  EXPECT_LE(after.device - before.device, 1u);
  EXPECT_LE(after.mixes - before.mixes, 1u);
}

TEST(IdleOutputTest, StoppedPausedAndEndedPlayersSleepAndPlayWakesThem) {
  SetNullDeviceSpeed(1);  // real time: the clock the null device keeps for a listener
  ASSERT_TRUE(InitOutput(1, 44100));
  const Handle channel = MakeSine(30);
  ASSERT_NE(channel, 0u);

  ExpectNoWakeupsWhileIdle();  // started, nothing played yet

  ASSERT_TRUE(Play(channel, false));
  ASSERT_TRUE(WaitUntil([&] { return GetPosition(channel) > 0; }));
  ASSERT_TRUE(Pause(channel));
  ExpectNoWakeupsWhileIdle();

  // Play resumes from where it paused, at once.
  const std::int64_t paused_at = GetPosition(channel);
  ASSERT_TRUE(Play(channel, false));
  ASSERT_TRUE(WaitUntil([&] { return GetPosition(channel) > paused_at; }));
  ASSERT_TRUE(Stop(channel));
  ExpectNoWakeupsWhileIdle();

  // Played to its end: the end is reported, then nothing wakes.
  const Handle short_one = MakeSine(0.2);
  ASSERT_TRUE(Play(short_one, false));
  ASSERT_TRUE(WaitUntil([&] { return IsActive(short_one) == ActiveState::kStopped; }));
  ExpectNoWakeupsWhileIdle();

  ASSERT_TRUE(FreeOutput());
}

// Untimed (a render, the null device at full speed) the device fills the rings itself: the update
// thread is not woken by a period while a long item plays, only to report its end. The period is
// set to its shortest, 5 ms, so that a period-driven update thread would have woken many times
// while the minute of sound was rendered.
TEST(IdleOutputTest, AnUntimedDeviceFillsItselfAndWakesTheUpdateThreadOnlyForTheEnd) {
  SetNullDeviceSpeed(0);
  SetConfig(Config::kUpdatePeriodMs, 5);
  ASSERT_TRUE(InitOutput(1, 44100));
  const Handle channel = MakeSine(60);
  ASSERT_NE(channel, 0u);
  ASSERT_TRUE(WaitUntil(UpdateThreadParked));
  const Wakeups before;
  ASSERT_TRUE(Play(channel, false));
  ASSERT_TRUE(WaitUntil([&] { return IsActive(channel) == ActiveState::kStopped; }, 60s));
  const Wakeups after;
  EXPECT_EQ(GetPosition(channel), 60 * 44100 * 2 * 4) << "all of it played";
  // Play's wake-up, the end's report and the pass that parks again.
  EXPECT_LE(after.update - before.update, 3u);
  ASSERT_TRUE(FreeOutput());
  SetConfig(Config::kUpdatePeriodMs, 100);
  SetNullDeviceSpeed(1);
}

TEST(IdleOutputTest, SdlsStreamClosesWhileIdleAndOpensForPlay) {
  test::ScopedEnv no_null("KESTREL_AUDIO", nullptr);
  test::ScopedEnv dummy("SDL_AUDIODRIVER", "dummy");
  if (!InitOutput(-1, 44100)) GTEST_SKIP() << "SDL's dummy driver is not available";
  const Handle channel = MakeSine(30);
  ASSERT_TRUE(Play(channel, false));
  ASSERT_TRUE(WaitUntil([&] { return GetPosition(channel) > 0; }));
  ASSERT_TRUE(Pause(channel));
  // After a moment's grace the stream is closed: SDL's thread no longer calls the mixer.
  ExpectNoWakeupsWhileIdle();

  const std::uint64_t mixes = MixOutputCalls();
  const std::int64_t paused_at = GetPosition(channel);
  ASSERT_TRUE(Play(channel, false));
  ASSERT_TRUE(WaitUntil([&] { return MixOutputCalls() > mixes + 5; }));
  ASSERT_TRUE(WaitUntil([&] { return GetPosition(channel) > paused_at; }));
  ASSERT_TRUE(FreeOutput());
}

}  // namespace
}  // namespace kestrel::audio
