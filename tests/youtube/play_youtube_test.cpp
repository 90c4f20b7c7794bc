// Playing a YouTube id in its ways on the null audio device, with the stand-in yt-dlp: from the
// cache (with the chapter refresh), by downloading first when there is no video engine, the
// hand-over from a stream to the cached file (message 1029), the failures, and the Help commands.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "audio/support/null_output_fixture.h"
#include "base/message_box.h"
#include "base/off_ui_thread.h"
#include "base/post_to_ui.h"
#include "base/ui_messages.h"
#include "engine/display_refresh.h"
#include "engine/open_media.h"
#include "engine/pending_media_hooks.h"
#include "engine/transport.h"
#include "engine/youtube_hand_off.h"
#include "i18n/translate.h"
#include "net/fixture_http_server.h"
#include "player/player_state.h"
#include "player/playlist.h"
#include "speech/speech.h"
#include "support/noting_reader.h"
#include "support/wait_until.h"
#include "ui/ui_wait_loop.h"
#include "video/mpv_library.h"
#include "video/video_engine.h"
#include "youtube/audio_cache.h"
#include "youtube/play_youtube.h"
#include "youtube_fixture.h"

namespace kestrel::youtube {
namespace {

namespace fs = std::filesystem;

class PlayYouTubeTest : public test::NullOutputTest {
 protected:
  void SetUp() override {
    NullOutputTest::SetUp();
    ASSERT_FALSE(test::SourceAudio().empty());
    ThePlayerState() = PlayerState{};
    ThePlaylist() = Playlist{};
    TheSettings() = Settings{};
    SetYtdlpPath(test::FakeYtdlp());
    // A machine without libmpv: the hybrid stream is not possible, audio is downloaded first.
    video::SetLibraryPlacesForTesting({});
    video::ForgetVideoLibraryForTesting();
    InstallQtUiWaitLoop();
    SetUiMessageSink([this](PostedMessage message) {
      if (message.message != kMsgYouTubeCached) return;
      std::lock_guard lock(mutex_);
      if (auto* id = dynamic_cast<TextPayload*>(message.payload.get())) cached_.push_back(id->text);
      posted_.notify_all();
    });
    SetMessageBoxHandlerForTesting([this](const MessageBoxRequest& request) {
      boxes_.push_back(request);
      return answer_;
    });
    SetPlaybackDisplayRefresh([] {});
    speech_.emplace([this](std::string_view text, bool) { said_.emplace_back(text); });
  }

  void TearDown() override {
    CloseMedia();
    CancelYouTubeHandOff();
    speech_.reset();
    SetUiWaitLoop({});
    SetPlaybackDisplayRefresh(nullptr);
    SetMessageBoxHandlerForTesting(nullptr);
    ClearUiMessageSink();
    ForgetYtdlpPathForTesting();
    NullOutputTest::TearDown();
  }

  std::vector<std::string> TakeSpoken() {
    DrainSpeechQueue();
    return std::exchange(said_, {});
  }
  fs::path CacheDir() const { return home_.path() / "cache" / "Kestrel" / "YouTubeCache"; }
  void PutInCache(const std::string& name) {
    fs::create_directories(CacheDir());
    fs::copy_file(test::SourceAudio(), CacheDir() / name);
  }
  bool Plays() const { return ThePlayerState().output_stream != 0 && ThePlayerState().source_kind == SourceKind::kAudio; }
  std::vector<std::vector<std::string>> Runs() const {
    std::vector<std::vector<std::string>> runs;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> words;
      for (std::string_view word : ArrayElements(line)) words.push_back(DecodeString(word));
      runs.push_back(std::move(words));
    }
    return runs;
  }

  test::TempFolder home_;
  fs::path log_ = home_.path() / "ytdlp-log.txt";
  test::ScopedEnv cache_{"XDG_CACHE_HOME", (home_.path() / "cache").c_str()};
  test::ScopedEnv fake_log_{"FAKE_YTDLP_LOG", log_.c_str()};
  test::ScopedEnv fake_audio_{"FAKE_YTDLP_AUDIO", test::SourceAudio().c_str()};
  test::ScopedEnv fake_mode_{"FAKE_YTDLP_MODE", nullptr};
  std::mutex mutex_;
  std::condition_variable posted_;
  std::vector<std::string> cached_;
  std::vector<MessageBoxRequest> boxes_;
  MessageResult answer_ = MessageResult::Ok;
  std::vector<std::string> said_;
  std::optional<test::NotedSpeech> speech_;
};

TEST_F(PlayYouTubeTest, ACachedIdPlaysFromTheCacheAndFetchesItsChaptersOnce) {
  PutInCache("yt-cached1.m4a");
  EXPECT_TRUE(PlayYouTube("cached1"));
  EXPECT_TRUE(Plays());
  EXPECT_EQ(TakeSpoken(), std::vector<std::string>{"Playing from cache"});
  EXPECT_TRUE(ThePlaylist().items.empty()) << "the playlist is not touched";
  ASSERT_TRUE(test::WaitUntil([] { return !DownloadRunning("cached1"); }));
  ASSERT_EQ(Runs().size(), 1u);
  EXPECT_EQ(Runs()[0][7], "--no-overwrites");  // the chapter refresh
  EXPECT_TRUE(fs::exists(CacheDir() / "yt-cached1.refresh.m4a"));
  // The next play swaps the refreshed file in and marks it: no further refresh.
  EXPECT_TRUE(PlayYouTube("cached1"));
  EXPECT_TRUE(HasMarker("cached1"));
  EXPECT_FALSE(fs::exists(CacheDir() / "yt-cached1.refresh.m4a"));
  EXPECT_FALSE(DownloadRunning("cached1"));
  EXPECT_EQ(Runs().size(), 1u);
}

TEST_F(PlayYouTubeTest, WithoutAVideoEngineANewIdIsDownloadedFirst) {
  EXPECT_TRUE(PlayYouTube("fresh1"));
  EXPECT_TRUE(Plays());
  // (The test's window drains speech only here, so both lines come as one utterance.)
  EXPECT_EQ(TakeSpoken(), std::vector<std::string>{"Downloading audio, Playing"});
  EXPECT_TRUE(fs::exists(CacheDir() / "yt-fresh1.m4a"));
  EXPECT_TRUE(HasMarker("fresh1"));
}

TEST_F(PlayYouTubeTest, EveryFailureIsSaid) {
  test::ScopedEnv mode("FAKE_YTDLP_MODE", "fail");
  EXPECT_FALSE(PlayYouTube("gone1"));
  EXPECT_EQ(TakeSpoken(), std::vector<std::string>{"Downloading audio, Failed to play this video"});
  EXPECT_FALSE(PlayYouTube("../../x"));
  EXPECT_EQ(TakeSpoken(), std::vector<std::string>{"Failed to play this video"});
  EXPECT_EQ(Runs().size(), 1u) << "an id that is no id never reaches yt-dlp";
  YtdlpDeadlines short_deadline;
  short_deadline.download = std::chrono::milliseconds(1000);
  SetYtdlpDeadlinesForTesting(short_deadline);
  test::ScopedEnv hang("FAKE_YTDLP_MODE", "hang");
  EXPECT_FALSE(PlayYouTube("hung1"));
  EXPECT_EQ(TakeSpoken(), std::vector<std::string>{"Downloading audio, YouTube did not answer in time"});
  SetYtdlpDeadlinesForTesting({});
  EXPECT_FALSE(Plays());
}

// Message 1029 hands a waiting stream over to its cached file, once, for that id only; playing
// another id first makes a late message do nothing.
TEST_F(PlayYouTubeTest, TheCachedMessageSwitchesOnlyTheWaitingId) {
  PutInCache("yt-hybrid1.m4a");
  ArmYouTubeHandOff("hybrid1");
  ActivateEffects("other1");
  EXPECT_FALSE(Plays());
  ActivateEffects("hybrid1");
  EXPECT_TRUE(Plays());
  EXPECT_EQ(TakeSpoken(), std::vector<std::string>{"Effects activated"});
  CloseMedia();
  ActivateEffects("hybrid1");  // once only
  EXPECT_FALSE(Plays());

  TheSettings().yt_hybrid = false;
  ArmYouTubeHandOff("hybrid1");
  ActivateEffects("hybrid1");
  EXPECT_TRUE(Plays());
  EXPECT_TRUE(TakeSpoken().empty()) << "[Speech] YTHybrid off: nothing said";

  PutInCache("yt-second1.m4a");
  ArmYouTubeHandOff("hybrid1");
  EXPECT_TRUE(PlayYouTube("second1"));  // another item starts before the download ends
  TakeSpoken();
  ActivateEffects("hybrid1");
  EXPECT_EQ(OpenedPath(), (CacheDir() / "yt-second1.m4a").string());

  ArmYouTubeHandOff("hybrid1");
  EXPECT_TRUE(OpenMedia(test::SourceAudio().string()));  // any other item opened
  EXPECT_FALSE(YouTubeHandOffPending());

  CloseMedia();
  ThePlayerState().source_kind = SourceKind::kVideo;  // the stream plays
  ArmYouTubeHandOff("hybrid1");
  Stop();  // the user stops it: its download brings nothing back
  EXPECT_FALSE(YouTubeHandOffPending());
}

TEST_F(PlayYouTubeTest, ClearingTheCacheAsksWithItsSizeAndSaysHowManyWent) {
  fs::create_directories(CacheDir());
  { std::ofstream(CacheDir() / "yt-a.m4a"); }
  fs::resize_file(CacheDir() / "yt-a.m4a", 3670016);
  { std::ofstream(CacheDir() / "yt-a.v2"); }
  answer_ = MessageResult::No;
  ClearYouTubeCacheCommand();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Clear all cached YouTube audio?\n\n3.5 MB");
  EXPECT_EQ(boxes_[0].caption, "Clear YouTube cache");
  EXPECT_EQ(boxes_[0].buttons, MessageButtons::YesNo);
  EXPECT_TRUE(fs::exists(CacheDir() / "yt-a.m4a"));
  answer_ = MessageResult::Yes;
  ClearYouTubeCacheCommand();
  ASSERT_EQ(boxes_.size(), 3u);
  EXPECT_EQ(boxes_[2].text, "Removed 2 cached files.");
  EXPECT_EQ(CacheSize(), 0u);
}

TEST_F(PlayYouTubeTest, TheSelfTestShowsTheVersionOrWhyItFailed) {
  TestYouTubePlayback();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].icon, MessageIcon::Information);
  EXPECT_NE(boxes_[0].text.find("The YouTube extractor is working.\n\nVersion: 2024.08.06\nVideo engine: not available"),
            std::string::npos)
      << boxes_[0].text;
  for (const char* mode : {"fail", "silent", "garbage"}) {
    test::ScopedEnv broken("FAKE_YTDLP_MODE", mode);
    TestYouTubePlayback();
    EXPECT_EQ(boxes_.back().icon, MessageIcon::Error) << mode;
    EXPECT_EQ(boxes_.back().text, "The YouTube extractor was found but failed to run. Please reinstall Kestrel.") << mode;
  }
  SetYtdlpPath(home_.path() / "none" / "yt-dlp");
  TestYouTubePlayback();
  EXPECT_EQ(boxes_.back().icon, MessageIcon::Warning);
  EXPECT_EQ(boxes_.back().text, "The YouTube extractor was not found. Please reinstall Kestrel.");
  RegisterAllTranslations();
  SetLanguage("fr");
  TestYouTubePlayback();
  EXPECT_EQ(boxes_.back().text, "L'extracteur YouTube est introuvable. Veuillez réinstaller Kestrel.");
  SetLanguage("en");
}


// With libmpv: the stream starts at once (mpv's ytdl hook asking the stand-in, which points it at a
// fixture server), the download runs meanwhile, and message 1029 moves playback to the cached
// file at the place the stream had reached.
class HybridTest : public PlayYouTubeTest {
 protected:
  void SetUp() override {
    PlayYouTubeTest::SetUp();
    // The cached file takes over playing and is paused right after it opens: in real time, not
    // as fast as the device can go, or a loaded machine plays it on to its end before the pause.
    audio::SetNullDeviceSpeed(1);
    video::SetLibraryPlacesForTesting(video::LibraryPlacesOfThisProcess());
    video::ForgetVideoLibraryForTesting();
    if (!video::IsVideoEngineAvailable()) GTEST_SKIP() << "libmpv is not installed";
    video::SetOptionOverridesForTesting(
        {{"vo", "null"},
         {"script-opts", "ytdl_hook-ytdl_path=" + test::FakeYtdlp().string() + ",ytdl_hook-try_ytdl_first=yes"}});
    const fs::path stream = home_.path() / "stream.m4a";
    ASSERT_TRUE(test::MakeChirpFile(stream, {"-c:a", "aac", "-b:a", "64k"}, 8.0));
    server_.Serve("/stream.m4a", test::HttpResponse(200, test::ReadWholeFile(stream), "Content-Type: audio/mp4\r\n"));
    stream_url_ = "http://127.0.0.1:" + std::to_string(server_.port()) + "/stream.m4a";
  }
  void TearDown() override {
    { std::ofstream touch(gate_); }  // a download still waiting ends
    CloseMedia();
    video::ShutdownVideoEngine();
    video::SetOptionOverridesForTesting({});
    PlayYouTubeTest::TearDown();
  }
  std::optional<std::string> WaitForCachedMessage() {
    std::unique_lock lock(mutex_);
    if (!posted_.wait_for(lock, std::chrono::seconds(60), [this] { return !cached_.empty(); })) return std::nullopt;
    std::string id = cached_.front();
    cached_.erase(cached_.begin());
    return id;
  }

  test::FixtureHttpServer server_;
  std::string stream_url_;
  fs::path gate_ = home_.path() / "gate";
  test::ScopedEnv stream_env_{"FAKE_YTDLP_STREAM", nullptr};
  test::ScopedEnv gate_env_{"FAKE_YTDLP_GATE", gate_.c_str()};
};

TEST_F(HybridTest, StreamsAtOnceThenContinuesInTheCachedFileFromTheSamePlace) {
  test::ScopedEnv stream("FAKE_YTDLP_STREAM", stream_url_.c_str());
  ASSERT_TRUE(PlayYouTube("hybrid0001"));
  EXPECT_EQ(TakeSpoken(), std::vector<std::string>{"Streaming, effects will activate shortly"});
  EXPECT_EQ(ThePlayerState().source_kind, SourceKind::kVideo);
  EXPECT_FALSE(ThePlayerState().video_loaded) << "audio only: no picture is shown";
  ASSERT_TRUE(test::WaitUntil([] { return video::PositionSeconds() > 1.5; }, std::chrono::seconds(60))) << "the stream never played";
  EXPECT_TRUE(DownloadRunning("hybrid0001"));
  // Playing it again while its download runs starts no second download on the same file.
  ASSERT_TRUE(PlayYouTube("hybrid0001"));
  TakeSpoken();
  ASSERT_TRUE(test::WaitUntil([] { return video::PositionSeconds() > 1.5; }, std::chrono::seconds(60)));
  Pause();  // the user pauses the stream: the cached file takes over paused
  ASSERT_TRUE(test::WaitUntil([] { return video::IsPaused(); }, std::chrono::seconds(60)));
  { std::ofstream touch(gate_); }
  const std::optional<std::string> id = WaitForCachedMessage();
  ASSERT_TRUE(id);
  EXPECT_EQ(*id, "hybrid0001");
  const double streamed_to = video::PositionSeconds();
  ActivateEffects(*id);
  EXPECT_EQ(ThePlayerState().source_kind, SourceKind::kAudio);
  EXPECT_NEAR(CurrentPositionSeconds(), streamed_to, 1.0);
  EXPECT_GT(CurrentPositionSeconds(), 1.0);
  EXPECT_EQ(TakeSpoken(), std::vector<std::string>{"Effects activated"});
  EXPECT_EQ(audio::IsActive(ThePlayerState().output_stream), audio::ActiveState::kPaused);
  int downloads = 0;
  for (const auto& run : Runs()) downloads += !run.empty() && run[0] == "-f";
  EXPECT_EQ(downloads, 1);
}

}  // namespace
}  // namespace kestrel::youtube
