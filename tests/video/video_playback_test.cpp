// The video engine with the real libmpv on generated media: no picture (vo=null) and no sound
// card (ao=null), driven through the player's own open, transport and video commands.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>

#include "base/ui_messages.h"
#include "effects/effect_parameters.h"
#include "storage/effect_parameter_rows.h"
#include "engine/open_media.h"
#include "engine/transport.h"
#include "engine/volume_control.h"
#include "engine/transport_fixture.h"
#include "video/mpv_library.h"
#include "video/video_commands.h"
#include "video/video_engine.h"
#include "net/fixture_http_server.h"
#include "base/file_pickers.h"
#include "storage/french_locale.h"
#include "support/scoped_env.h"
#include "video/video_fixture.h"

namespace kestrel::test {
namespace {

constexpr int kNext = 204;

class VideoPlaybackTest : public TransportTest {
 protected:
  void SetUp() override {
    TransportTest::SetUp();
    video::SetOptionOverridesForTesting({{"vo", "null"}});
    posted_.emplace();
    clip_ = MakeVideoClip(temp_.path()).string();
  }

  void TearDown() override {
    CloseMedia();
    video::ShutdownVideoEngine();
    video::ResetAspectCycle();
    posted_.reset();
    TransportTest::TearDown();
  }

  // Opens the clip and waits until mpv knows its length.
  void OpenClip() {
    ASSERT_TRUE(OpenMedia(clip_));
    ASSERT_TRUE(WaitFor([] { return video::DurationSeconds() > 2.9; })) << video::DurationSeconds();
  }

  int NextCommandsPosted() {
    int count = 0;
    for (const auto& [command, lparam] : posted_->Taken()) count += command == kNext;
    return count;
  }

  std::optional<PostedCommands> posted_;
  std::string clip_;
};

TEST_F(VideoPlaybackTest, AVideoFileGoesToTheEngineAndClearsWhatTheAudioLeft) {
  // Audio first, so the state holds channels, a bitrate and a tags channel.
  ASSERT_TRUE(OpenMedia(ChirpFile("before.mp3", 2)));
  ASSERT_NE(ThePlayerState().output_stream, 0u);

  OpenClip();
  const PlayerState& state = ThePlayerState();
  EXPECT_EQ(state.source_kind, SourceKind::kVideo);
  EXPECT_TRUE(state.video_loaded);
  EXPECT_FALSE(state.loading);
  // Nothing of the audio is left for the audio-only commands (recording, tags) to trip on.
  EXPECT_EQ(state.output_stream, 0u);
  EXPECT_EQ(state.source_channel, 0u);
  EXPECT_EQ(state.meta_channel, 0u);
  EXPECT_EQ(state.bitrate_kbps, 0);
  EXPECT_FALSE(GetTempoProcessor().IsActive());
  EXPECT_TRUE(WaitFor([] { return video::IsPlaying(); }));
  EXPECT_TRUE(WaitFor([] { return video::MediaTitle() == "clip.mkv"; })) << video::MediaTitle();

  // The player was started with what video needs, audio on mpv's null output like ours.
  const std::vector<std::string> options = video::StartedOptionsForTesting();
  for (const char* expected : {"vo=null", "keep-open=yes", "input-default-bindings=no", "ao=null", "sub-auto=fuzzy"}) {
    EXPECT_NE(std::find(options.begin(), options.end(), expected), options.end()) << expected;
  }
}

TEST_F(VideoPlaybackTest, APlayerPreparedAtStartIsGivenTheOutputsWhenTheFirstVideoOpens) {
  video::PrepareVideoEngine({});  // as at start with a video given, before any output exists
  OpenClip();
  EXPECT_TRUE(WaitFor([] { return video::IsPlaying(); }));
  const std::vector<std::string> options = video::StartedOptionsForTesting();
  EXPECT_NE(std::find(options.begin(), options.end(), "vo=null"), options.end());
  EXPECT_EQ(options.back(), "ao=null");  // given on opening: the null device is in use
  EXPECT_EQ(video::PropertyText("ao"), "null");
}

TEST_F(VideoPlaybackTest, PauseSeekVolumeAndSpokenTimesAreTheVideosOwn) {
  OpenClip();
  Pause();
  EXPECT_TRUE(WaitFor([] { return video::IsPaused(); }));
  SeekTo(1.5);
  EXPECT_TRUE(WaitFor([] { return std::abs(video::PositionSeconds() - 1.5) < 0.05; })) << video::PositionSeconds();
  EXPECT_NEAR(CurrentPositionSeconds(), 1.5, 0.05);
  SeekBy(-1.0);
  EXPECT_TRUE(WaitFor([] { return std::abs(video::PositionSeconds() - 0.5) < 0.05; })) << video::PositionSeconds();
  SeekTo(2.2);
  ASSERT_TRUE(WaitFor([] { return std::abs(video::PositionSeconds() - 2.2) < 0.05; }));
  EXPECT_EQ(SaidBy({SpeakElapsed, SpeakRemaining, SpeakTotal}), (std::vector<std::string>{"0:02", "0:00", "0:03"}));
  EXPECT_TRUE(video::IsPaused());  // seeking kept the pause

  Pause();  // a toggle for video
  EXPECT_TRUE(WaitFor([] { return video::IsPlaying(); }));

  SetVolume(0.5f);
  EXPECT_EQ(video::PropertyText("volume"), "50.000000");
  TheSettings().allow_amplify = true;
  SetVolume(2.5f);
  EXPECT_EQ(video::PropertyText("volume"), "250.000000");
  // Up and Down turn the volume parameter, which reaches the video too.
  SetEffectParameter(kParamVolume, 0.8f);
  EXPECT_EQ(video::PropertyText("volume"), "80.000000");
  ToggleMute();
  EXPECT_EQ(video::PropertyText("mute"), "yes");
  ToggleMute();
  EXPECT_EQ(video::PropertyText("mute"), "no");
}

TEST_F(VideoPlaybackTest, AudioTracksAndSubtitlesAreCycledWithTheirNamesSpoken) {
  OpenClip();
  // The second track by its title, then no audio (nothing to name), then the first by its
  // language.
  EXPECT_EQ(SaidBy({video::CycleAudioTrack, video::CycleAudioTrack, video::CycleAudioTrack}),
            (std::vector<std::string>{"Audio: Commentary", "Audio: eng"}));
  EXPECT_EQ(video::PropertyText("aid"), "1");

  const std::vector<std::string> subtitles =
      SaidBy({video::CycleSubtitles, video::CycleSubtitles, video::SubtitlesOff});
  ASSERT_EQ(subtitles.size(), 3u);
  EXPECT_EQ(subtitles.back(), "Subtitles off");
  EXPECT_EQ(video::PropertyText("sid"), "no");
  // The file beside the video was found and takes its turn in the cycle.
  const bool named = subtitles[0].rfind("Subtitle: ", 0) == 0 || subtitles[1].rfind("Subtitle: ", 0) == 0;
  EXPECT_TRUE(named) << subtitles[0] << " / " << subtitles[1];

  SetLanguage("fr");
  EXPECT_EQ(SaidBy({video::CycleAudioTrack}), (std::vector<std::string>{"Audio : Commentary"}));
}

TEST_F(VideoPlaybackTest, ASubtitleFileIsAskedForInTheUsersLanguageAndAdded) {
  OpenClip();
  const std::string subtitles = (temp_.path() / "other.vtt").string();
  std::ofstream(subtitles) << "WEBVTT\n\n00:00.000 --> 00:03.000\nBonjour\n";
  std::vector<FilePickerRequest> asked;
  std::string answer = subtitles;
  SetOpenFilesPickerForTesting([&](const FilePickerRequest& request) {
    asked.push_back(request);
    return std::vector<std::string>{answer};
  });
  EXPECT_EQ(SaidBy({video::LoadSubtitleFile}), std::vector<std::string>{"Subtitle loaded"});
  // The video, two audio tracks, the subtitles found beside the file and the ones added.
  EXPECT_EQ(video::PropertyText("track-list/count"), "5");
  answer = (temp_.path() / "gone.srt").string();
  SetLanguage("fr");
  EXPECT_EQ(SaidBy({video::LoadSubtitleFile}), std::vector<std::string>{"Impossible de charger le sous-titre"});
  SetOpenFilesPickerForTesting(nullptr);

  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].caption, "Load Subtitle File");
  EXPECT_EQ(asked[0].filters, (std::vector<std::string>{"Subtitle Files (*.srt *.ass *.ssa *.sub *.vtt)", "All Files (*)"}));
  EXPECT_EQ(asked[1].caption, "Charger un fichier de sous-titres");
  EXPECT_EQ(asked[1].filters.front(), "Fichiers de sous-titres (*.srt *.ass *.ssa *.sub *.vtt)");
}

TEST_F(VideoPlaybackTest, AFrenchDesktopsNumbersDoNotKeepTheEngineFromStarting) {
  FrenchLocale french;
  ASSERT_TRUE(french.active()) << FrenchLocale::kCannotMake;
  OpenClip();  // mpv refuses to start unless numbers are written with a point
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

TEST_F(VideoPlaybackTest, TheAspectCycleGoesRoundFromAuto) {
  OpenClip();
  std::vector<std::string> values;
  std::vector<std::string> said;
  for (int i = 0; i < 6; ++i) {
    for (std::string& text : SaidBy({video::CycleAspectRatio})) said.push_back(text);
    values.push_back(video::PropertyText("video-aspect-override"));
  }
  EXPECT_EQ(said, (std::vector<std::string>{"Aspect: 4:3", "Aspect: 16:9", "Aspect: 16:10", "Aspect: 2.35:1",
                                            "Aspect: Auto", "Aspect: 4:3"}));
  EXPECT_EQ(values.front(), "1.333333");
  EXPECT_EQ(values[4], "-1.000000");
}

TEST_F(VideoPlaybackTest, StopLeavesTheEngineIdleAndPlayOpensTheVideoAgain) {
  OpenClip();
  Stop();
  const PlayerState& state = ThePlayerState();
  EXPECT_EQ(state.source_kind, SourceKind::kNothing);
  EXPECT_FALSE(state.video_loaded);
  EXPECT_FALSE(video::IsPlaying());
  EXPECT_EQ(video::PositionSeconds(), 0);
  EXPECT_TRUE(WaitFor([] { return video::PropertyText("idle-active") == "yes"; }));
  EXPECT_TRUE(SaidBy({SpeakElapsed}).empty());  // nothing open, nothing to say
}

TEST_F(VideoPlaybackTest, TheEndPostsExactlyOneNext) {
  OpenClip();
  SeekTo(2.0);
  ASSERT_TRUE(WaitFor([] { return video::PropertyText("eof-reached") == "yes"; }));
  // Both of mpv's ways of saying "the end" have had time to arrive.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(NextCommandsPosted(), 1);
  EXPECT_EQ(posted_->Taken().front().second, 0);  // AutoAdvance on: the next item plays

  // Back from the end and to it again: a new end, one more Next.
  SeekTo(2.0);
  video::ResumeMedia();  // the end paused it
  ASSERT_TRUE(WaitFor([this] { return NextCommandsPosted() == 2; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(NextCommandsPosted(), 2);
}

// The window's status line rests while a video stands still, so every change of the engine's
// state must be told, the ones mpv makes by itself (the start, the pause at the end) included.
TEST_F(VideoPlaybackTest, EveryChangeOfTheEnginesStateIsToldAndTheEndIsKnown) {
  std::atomic<int> told{0};
  video::SetStateChangeHandler([&told] { ++told; });
  OpenClip();
  EXPECT_GT(told.load(), 0) << "the start and the length";
  EXPECT_FALSE(video::IsAtEnd());
  const int playing = told.load();
  SeekTo(2.5);
  ASSERT_TRUE(WaitFor([] { return video::IsAtEnd() && video::IsPaused(); }));
  EXPECT_TRUE(WaitFor([&] { return told.load() > playing; })) << "mpv paused at the end by itself";
  const int at_end = told.load();
  SeekTo(1.0);  // back from the end
  EXPECT_TRUE(WaitFor([&] { return !video::IsAtEnd() && told.load() > at_end; }));
  video::SetStateChangeHandler(nullptr);
  Stop();
  EXPECT_FALSE(video::IsAtEnd());
}

TEST_F(VideoPlaybackTest, WithoutAutoAdvanceTheEndAsksToStopThere) {
  TheSettings().auto_advance = false;
  OpenClip();
  SeekTo(2.5);
  ASSERT_TRUE(WaitFor([this] { return NextCommandsPosted() == 1; }));
  EXPECT_EQ(posted_->Taken().front().second, 1);
}

TEST_F(VideoPlaybackTest, AVideoFileOnTheWebPlaysInTheEngine) {
  FixtureHttpServer server;
  server.Serve("/films/clip.mkv?session=1", HttpResponse(200, ReadWholeFile(clip_), "Content-Type: video/x-matroska\r\n"));
  ASSERT_TRUE(OpenMedia("http://127.0.0.1:" + std::to_string(server.port()) + "/films/clip.mkv?session=1"));
  EXPECT_EQ(ThePlayerState().source_kind, SourceKind::kVideo);
  EXPECT_TRUE(WaitFor([] { return video::DurationSeconds() > 2.9; })) << video::DurationSeconds();
}

TEST_F(VideoPlaybackTest, AFileMpvCannotPlayIsSaidAndTheListMovesOn) {
  const std::string broken = (temp_.path() / "broken.mkv").string();
  std::ofstream(broken) << std::string(4096, '\x5a');
  ASSERT_TRUE(OpenMedia(broken));  // mpv takes it, then finds nothing to play
  ASSERT_TRUE(WaitFor([this] { return NextCommandsPosted() == 1; }));
  EXPECT_EQ(Spoken(), std::vector<std::string>{"Failed to load video"});
}

TEST_F(VideoPlaybackTest, AScreenshotGoesToThePicturesFolderAndIsReportedTruly) {
  // The desktop's own answer, in the user's language.
  const auto pictures = temp_.path() / "Bilder";
  const auto config = temp_.path() / "config";
  std::filesystem::create_directories(config);
  std::ofstream(config / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << pictures.string() << "\"\n";
  ScopedEnv config_home("XDG_CONFIG_HOME", config.c_str());
  OpenClip();
  Pause();
  EXPECT_EQ(SaidBy({video::TakeScreenshot}), (std::vector<std::string>{"Screenshot saved"}));
  ASSERT_TRUE(std::filesystem::is_directory(pictures));
  EXPECT_FALSE(std::filesystem::is_empty(pictures));

  // A folder that cannot be written: the failure is said, not "Screenshot saved".
  std::ofstream(config / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"/proc/kestrel-cannot-write-here\"\n";
  EXPECT_EQ(SaidBy({video::TakeScreenshot}), (std::vector<std::string>{"Screenshot failed"}));
}

TEST_F(VideoPlaybackTest, AnAudioFileAfterAVideoStopsTheVideo) {
  OpenClip();
  ASSERT_TRUE(OpenMedia(ChirpFile("after.mp3", 2)));
  EXPECT_EQ(ThePlayerState().source_kind, SourceKind::kAudio);
  EXPECT_FALSE(ThePlayerState().video_loaded);
  EXPECT_TRUE(WaitFor([] { return video::PropertyText("idle-active") == "yes"; }));
}

TEST_F(VideoPlaybackTest, ShutdownEndsWithinThreeSeconds) {
  OpenClip();
  const auto start = std::chrono::steady_clock::now();
  video::ShutdownVideoEngine();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_FALSE(video::IsVideoEngineStarted());
  EXPECT_EQ(video::PositionSeconds(), 0);
  EXPECT_FALSE(video::IsPlaying());
}

}  // namespace
}  // namespace kestrel::test
