/*
 * Tests SelectDevice while media is open. The stream is rebuilt on the new device and keeps its
 * paused or playing state and its position. The choice is written to the settings file, a device
 * that fails falls back to the default and stops playback, and FreeAudioOutput closes what plays.
 * The null device is stepped, so playback time passes only through AdvanceNullDevice, which keeps
 * the position checks predictable. A refresh callback counts display refreshes and records the
 * output state at each one, so the tests can check what the status line would show.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "audio/ffmpeg_fixtures.h"
#include "engine/display_refresh.h"
#include "engine/open_media.h"
#include "engine/output_fixture.h"
#include "player/player_state.h"
#include "player/playlist.h"
#include "support/temp_folder.h"
#include "tempo/current_tempo_processor.h"

namespace kestrel {
namespace {

// A two-minute FLAC file open as the playlist's only item, on the default null device.
class DeviceSwitchTest : public test::AudioOutputTest {
 protected:
  // The two-minute FLAC chirp is made once for the whole suite and shared by every test, since
  // encoding it is slow; `media_` owns its folder until the suite ends.
  static void SetUpTestSuite() {
    media_ = new test::TempFolder;
    ASSERT_TRUE(test::MakeChirpFile(File(), {"-c:a", "flac"}, 120.0));
  }
  static void TearDownTestSuite() {
    delete media_;
    media_ = nullptr;
  }
  static std::filesystem::path File() { return media_->path() / "two minutes.flac"; }

  void SetUp() override {
    AudioOutputTest::SetUp();
    // Each test starts with a fresh player state and a one-item playlist at index 0, so nothing
    // left by a previous test is open.
    ThePlayerState() = PlayerState{};
    ThePlaylist() = Playlist{{File().string()}, 0, false};
    SetPlaybackDisplayRefresh([this] {
      ++refreshes;
      state_at_refresh = OutputState();
    });
    // Stepping must be set before the output starts, so that no time passes between opening a file
    // and the checks.
    audio::SetNullDeviceStepped();  // time passes only where a test hands it out
    ASSERT_TRUE(InitAudioOutput());
  }

  void TearDown() override {
    // The callback captures this fixture, so it is removed before the base teardown runs; the null
    // device speed goes back to 1 once the output is gone.
    SetPlaybackDisplayRefresh(nullptr);
    AudioOutputTest::TearDown();
    audio::SetNullDeviceSpeed(1);
    ThePlaylist() = Playlist{};
  }

  // Opens the file, goes to the position and leaves it playing or paused.
  void PlayFrom(double seconds, bool playing) {
    // The file is paused before the seek, so a paused item never plays a moment from the start.
    // `refreshes` is reset last, so it counts only the refreshes caused by what the test does
    // next.
    ASSERT_TRUE(OpenMedia(File().string()));
    if (!playing) {
      ASSERT_TRUE(audio::Pause(ThePlayerState().output_stream));
    }
    GetTempoProcessor().SetPositionSeconds(seconds);
    refreshes = 0;
  }

  static double Position() { return GetTempoProcessor().GetPositionSeconds(); }
  static audio::ActiveState OutputState() { return audio::IsActive(ThePlayerState().output_stream); }

  int refreshes = 0;
  audio::ActiveState state_at_refresh = audio::ActiveState::kStopped;

 private:
  static test::TempFolder* media_;
};

test::TempFolder* DeviceSwitchTest::media_ = nullptr;

TEST_F(DeviceSwitchTest, APausedItemStaysPausedAtItsPosition) {
  PlayFrom(83.0, /*playing=*/false);
  const audio::Handle old_stream = ThePlayerState().output_stream;

  // A switch makes a new stream handle on device 2; the checks below show that the paused state
  // and the 83 s position move across with it.
  SelectDevice(2);

  EXPECT_EQ(audio::CurrentDevice(), 2);
  EXPECT_EQ(CurrentDeviceIndex(), 2);
  ASSERT_NE(ThePlayerState().output_stream, 0u);
  EXPECT_NE(ThePlayerState().output_stream, old_stream);
  EXPECT_EQ(OutputState(), audio::ActiveState::kPaused);
  EXPECT_NEAR(Position(), 83.0, 0.1);
  ASSERT_TRUE(audio::AdvanceNullDevice(0.3));
  EXPECT_NEAR(Position(), 83.0, 0.1) << "a paused item must not move";
  EXPECT_EQ(OpenedPath(), File().string());
  EXPECT_GE(refreshes, 1);
  EXPECT_EQ(state_at_refresh, audio::ActiveState::kPaused) << "the status line must say paused";
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Switched to Null output 2"});
  EXPECT_TRUE(boxes.empty());
}

TEST_F(DeviceSwitchTest, APlayingItemKeepsPlayingFromItsPosition) {
  PlayFrom(83.0, /*playing=*/true);

  SelectDevice(2);

  EXPECT_EQ(audio::CurrentDevice(), 2);
  EXPECT_EQ(OutputState(), audio::ActiveState::kPlaying);
  // No time passes during the switch on the stepped device, so the position stays within [83, 84).
  // After a 0.4 s step it must have gone beyond 0.2 s past that point.
  const double after_switch = Position();
  EXPECT_GE(after_switch, 83.0);
  EXPECT_LT(after_switch, 84.0);
  ASSERT_TRUE(audio::AdvanceNullDevice(0.4));
  EXPECT_GT(Position(), after_switch + 0.2) << "playback goes on on the new device";
}

TEST_F(DeviceSwitchTest, TheNewDeviceIsSavedAndAFreshStartUsesIt) {
  SelectDevice(2);
  EXPECT_EQ(TheSettings().device_name, "Null output 2");
  // SelectDevice saves the settings file at once, not at exit.
  EXPECT_NE(test::ReadWholeFile(SettingsFilePath()).find("DeviceName=Null output 2\n"),
            std::string::npos);

  FreeAudioOutput();
  // With the index reset, InitAudioOutput must find device 2 from the saved name alone.
  ResetCurrentDeviceIndex();
  ASSERT_TRUE(InitAudioOutput());
  EXPECT_EQ(CurrentDeviceIndex(), 2);
  EXPECT_EQ(audio::CurrentDevice(), 2);
}

// No stream is open, so nothing is rebuilt and no refresh happens.
TEST_F(DeviceSwitchTest, WithNothingOpenOnlyTheDeviceChanges) {
  SelectDevice(2);
  EXPECT_EQ(audio::CurrentDevice(), 2);
  EXPECT_EQ(ThePlayerState().output_stream, 0u);
  EXPECT_EQ(refreshes, 0);
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Switched to Null output 2"});
}

// A device that cannot be started: output goes to the default device, the saved name is
// forgotten, and what played has stopped.
TEST_F(DeviceSwitchTest, AFailedSwitchFallsBackToTheDefaultAndStops) {
  TheSettings().device_name = "Null output 2";
  PlayFrom(83.0, /*playing=*/true);

  // There is no device 3, so the output falls back to device 1, the saved name is cleared, and the
  // open item is closed rather than moved.
  SelectDevice(3);

  EXPECT_EQ(audio::CurrentDevice(), 1);
  EXPECT_EQ(CurrentDeviceIndex(), -1);
  EXPECT_EQ(TheSettings().device_name, "");
  EXPECT_EQ(ThePlayerState().output_stream, 0u);
  EXPECT_EQ(ThePlayerState().source_kind, SourceKind::kNothing);
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Failed to switch audio device"});
  EXPECT_GE(refreshes, 1);
}

TEST_F(DeviceSwitchTest, DeviceNumbersBelowOneAreIgnored) {
  PlayFrom(10.0, /*playing=*/true);
  const audio::Handle stream = ThePlayerState().output_stream;
  // Numbers below one leave the same stream on device 1 and announce nothing.
  for (int device : {0, -1}) {
    SelectDevice(device);
    EXPECT_EQ(ThePlayerState().output_stream, stream);
    EXPECT_EQ(audio::CurrentDevice(), 1);
  }
  EXPECT_TRUE(Spoken().empty());
}

TEST_F(DeviceSwitchTest, FreeingTheOutputClosesWhatPlays) {
  PlayFrom(10.0, /*playing=*/true);
  const audio::Handle stream = ThePlayerState().output_stream;

  FreeAudioOutput();

  EXPECT_EQ(audio::CurrentDevice(), -1);
  EXPECT_EQ(ThePlayerState().output_stream, 0u);
  EXPECT_EQ(ThePlayerState().meta_channel, 0u);
  EXPECT_EQ(ThePlayerState().bitrate_kbps, 0);
  EXPECT_EQ(audio::IsActive(stream), audio::ActiveState::kStopped);
  // The old handle is no longer valid after the free: it reports stopped and leaves kErrorHandle
  // as the last error.
  EXPECT_EQ(audio::LastError(), audio::kErrorHandle);
}

}  // namespace
}  // namespace kestrel
