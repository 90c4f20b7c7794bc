/*
 * Checks pause, stop, seeks and spoken times against a file opened on the fixture's null device,
 * where time moves only when Advance hands it out. Several tests run tables of cases through one
 * open item and reset the state flags they set between cases. Positions are read through the tempo
 * processor, mostly while paused, so they can be compared exactly.
 */
#include "engine/transport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/transport_fixture.h"

namespace kestrel {
namespace {

using Strings = std::vector<std::string>;

class TransportOperationsTest : public test::TransportTest {};

// With a rewind set, Pause would have work to do if an item were open; with nothing open, speech,
// position and output handle must all stay at zero.
TEST_F(TransportOperationsTest, WithNothingOpenEveryOperationDoesNothingAndSaysNothing) {
  TheSettings().rewind_on_pause_ms = 2000;
  Pause();
  Stop();
  SeekBy(5);
  SeekTo(5);
  SeekToBeginning();
  SpeakElapsed();
  SpeakRemaining();
  SpeakTotal();
  EXPECT_TRUE(Spoken().empty());
  EXPECT_EQ(CurrentPositionSeconds(), 0);
  EXPECT_EQ(ThePlayerState().output_stream, 0u);
}

TEST_F(TransportOperationsTest, PauseHoldsThePositionAndRewindsBySetting) {
  const std::string file = ChirpFile("chirp.wav", 8);
  ASSERT_TRUE(OpenMedia(file));
  const audio::Handle output = ThePlayerState().output_stream;
  Advance(1.2);
  // Set after Advance so that only Pause applies it: 1.2 s heard minus the 1.0 s rewind is about
  // 0.2 s, checked loosely between 0.05 and 0.6.
  TheSettings().rewind_on_pause_ms = 1000;

  const int refreshes_before = refreshes_;
  Pause();
  EXPECT_EQ(audio::IsActive(output), audio::ActiveState::kPaused);
  const double paused_at = Position();
  EXPECT_GT(paused_at, 0.05);
  EXPECT_LT(paused_at, 0.6);
  EXPECT_GT(refreshes_, refreshes_before);
  // Time given to the null device while paused must not move the position.
  Advance(0.2);
  EXPECT_DOUBLE_EQ(Position(), paused_at);
  EXPECT_TRUE(Spoken().empty());
}

TEST_F(TransportOperationsTest, RewindOnPauseIsClampedRepeatsAndWaitsForOpening) {
  OpenPaused(ChirpFile("chirp.wav", 8));
  struct Case {
    double at;
    int rewind_ms;
    bool loading, opening;
    double expected;
  };
  // The first case shows the clamp: 1.5 s minus 2.0 s would be -0.5 and is held at 0.0, while 5.0
  // s minus 250 ms gives 4.75.
  const Case cases[] = {
      {1.5, 2000, false, false, 0.0},  // not below the start
      {5.0, 2000, false, false, 3.0},
      {5.0, 0, false, false, 5.0},
      {5.0, -300, false, false, 5.0},  // negative reads as none
      {5.0, 250, false, false, 4.75},
      {5.0, 2000, true, false, 5.0},  // an item being opened: no rewind
      {5.0, 2000, false, true, 5.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.at << " s, " << c.rewind_ms << " ms, loading "
                                      << c.loading << ", opening " << c.opening);
    SeekTo(c.at);
    TheSettings().rewind_on_pause_ms = c.rewind_ms;
    ThePlayerState().loading = c.loading;
    ThePlaylist().opening = c.opening;
    Pause();
    EXPECT_DOUBLE_EQ(Position(), c.expected);
    // Cleared after each case so that a loading or opening flag does not suppress the rewind in
    // the next one.
    ThePlayerState().loading = false;
    ThePlaylist().opening = false;
  }
  // Pause is not a toggle: pausing again rewinds again.
  SeekTo(5);
  TheSettings().rewind_on_pause_ms = 2000;
  Pause();
  Pause();
  // Two rewinds of 2 s from 5 s give 5 - 2 - 2 = 1.0, and the stream is still paused.
  EXPECT_DOUBLE_EQ(Position(), 1.0);
  EXPECT_EQ(audio::IsActive(ThePlayerState().output_stream), audio::ActiveState::kPaused);
}

TEST_F(TransportOperationsTest, AnOutputStreamTheLayerNoLongerKnowsIsForgotten) {
  struct Case {
    const char* operation;
    void (*run)();
  };
  const Case cases[] = {
      {"pause", [] { Pause(); }},
      {"seek", [] { SeekBy(5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    OpenPaused(ChirpFile("chirp.wav", 2));
    TheSettings().rewind_on_pause_ms = 500;
    PlayerState& state = ThePlayerState();
    // Giving source_channel a nonzero value lets the test see the operation clear it along with
    // the freed output stream.
    state.source_channel = state.meta_channel;  // as a processor that leaves the source alone
    ASSERT_TRUE(audio::FreeStream(state.output_stream));
    c.run();
    EXPECT_EQ(state.output_stream, 0u);
    EXPECT_EQ(state.source_channel, 0u);
    EXPECT_TRUE(Spoken().empty());
    // Zeroed again before CloseMedia and the next case, whatever the expectation above found.
    state.source_channel = 0;
    CloseMedia();
  }
}

TEST_F(TransportOperationsTest, ALiveStreamCannotBePausedAndStopsWhole) {
  ASSERT_TRUE(OpenMedia(ChirpFile("chirp.wav", 8)));
  PlayerState& state = ThePlayerState();
  state.is_live = true;
  const audio::Handle output = state.output_stream;
  const audio::Handle meta = state.meta_channel;
  TheSettings().rewind_on_pause_ms = 2000;

  Pause();
  EXPECT_EQ(Spoken(), Strings{"Cannot pause live stream"});
  EXPECT_EQ(audio::IsActive(output), audio::ActiveState::kPlaying);

  const int refreshes_before = refreshes_;
  Stop();
  // Called only for the error it leaves behind: a freed handle makes LastError report
  // kErrorHandle.
  audio::GetLength(output);
  EXPECT_EQ(audio::LastError(), audio::kErrorHandle);  // freed
  audio::GetLength(meta);
  EXPECT_EQ(audio::LastError(), audio::kErrorHandle);
  EXPECT_EQ(state.output_stream, 0u);
  EXPECT_EQ(state.meta_channel, 0u);
  EXPECT_EQ(state.end_sync, 0u);
  EXPECT_FALSE(state.is_live);
  EXPECT_EQ(state.bitrate_kbps, 0);
  EXPECT_EQ(state.source_kind, SourceKind::kNothing);
  EXPECT_TRUE(OpenedPath().empty());
  EXPECT_FALSE(GetTempoProcessor().IsActive());
  EXPECT_GT(refreshes_, refreshes_before);
  EXPECT_TRUE(Spoken().empty());
}

TEST_F(TransportOperationsTest, StopKeepsAFileOpenAtItsStartAndPlayRestartsThere) {
  ASSERT_TRUE(OpenMedia(ChirpFile("chirp.wav", 8)));
  const audio::Handle output = ThePlayerState().output_stream;
  Advance(0.6);
  ASSERT_GT(Position(), 0.2);

  Stop();
  EXPECT_EQ(audio::IsActive(output), audio::ActiveState::kStopped);
  EXPECT_EQ(ThePlayerState().output_stream, output);
  EXPECT_EQ(Position(), 0.0);
  Advance(0.1);
  EXPECT_EQ(Position(), 0.0);

  // Playing from the stopped state starts at 0, so 0.3 s of time puts the position between 0.1 and
  // 0.5.
  ASSERT_TRUE(audio::Play(output, false));
  Advance(0.3);
  EXPECT_GT(Position(), 0.1);
  EXPECT_LT(Position(), 0.5);
}

TEST_F(TransportOperationsTest, SeekingIsHeldWithinTheItem) {
  OpenPaused(ChirpFile("chirp.wav", 60));
  ASSERT_DOUBLE_EQ(GetTempoProcessor().GetLengthSeconds(), 60.0);
  struct Case {
    double from;
    double by;
    double expected;
  };
  // Each case seeks from `from` by `by` and expects the result clamped to 0 through 60, with
  // exactly one display refresh per relative seek.
  const Case cases[] = {
      {10, 5, 15},     {15, -5, 10},  {50, 30, 60},  // 10 s before the end, 30 on: the end
      {10, -30, 0},    {60, 1, 60},   {0, -1, 0},
      {20, 0.25, 20.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " by " << c.by);
    SeekTo(c.from);
    const int refreshes_before = refreshes_;
    SeekBy(c.by);
    EXPECT_DOUBLE_EQ(Position(), c.expected);
    EXPECT_EQ(refreshes_, refreshes_before + 1);
  }
  // Absolute seeks, beyond either end.
  for (const auto& [to, expected] : {std::pair{42.0, 42.0}, {1e9, 60.0}, {-3.0, 0.0}}) {
    SeekTo(to);
    EXPECT_DOUBLE_EQ(Position(), expected) << to;
  }
  SeekTo(33);
  SeekToBeginning();
  EXPECT_DOUBLE_EQ(Position(), 0.0);
  // While an item is being opened relative seeks wait.
  SeekTo(10);
  ThePlayerState().loading = true;
  SeekBy(5);
  ThePlayerState().loading = false;
  ThePlaylist().opening = true;
  SeekBy(5);
  ThePlaylist().opening = false;
  // Both relative seeks were ignored, so the position is still the 10 s set before them.
  EXPECT_DOUBLE_EQ(Position(), 10.0);
}

TEST_F(TransportOperationsTest, ASeekIsHeardFromTheNewPosition) {
  ASSERT_TRUE(OpenMedia(ChirpFile("chirp.wav", 60)));
  SeekTo(40);
  Advance(0.3);
  EXPECT_GT(Position(), 40.1);
  EXPECT_LT(Position(), 40.6);
  EXPECT_DOUBLE_EQ(CurrentPositionSeconds(), Position());
}

TEST_F(TransportOperationsTest, SpokenTimesBelowAndAboveAnHour) {
  OpenPaused(ChirpFile("short.wav", 65));
  SeekTo(61.9);
  // At 61.9 s the elapsed time reads 1:01 and the remaining 65 - 61.9 = 3.1 s reads 0:03, so
  // fractions are dropped; SaidBy keeps the three utterances apart.
  EXPECT_EQ(SaidBy({SpeakElapsed, SpeakRemaining, SpeakTotal}), (Strings{"1:01", "0:03", "1:05"}));
  SeekTo(65);
  SpeakRemaining();
  EXPECT_EQ(Spoken(), Strings{"0:00"});
  CloseMedia();

  OpenPaused(LongFile("long.flac", 5400));
  // Past an hour the hours appear: 5025 s is 1:23:45 and the 5400 s total is 1:30:00, while the
  // 375 s remaining stays 6:15.
  SeekTo(5025);
  EXPECT_EQ(SaidBy({SpeakElapsed, SpeakRemaining, SpeakTotal}),
            (Strings{"1:23:45", "6:15", "1:30:00"}));
}

}  // namespace
}  // namespace kestrel
