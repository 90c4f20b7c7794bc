// Loading libmpv: every attempt in the log, a library that lacks a function refused, and the
// player going on without video.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/message_box.h"
#include "diag/logger.h"
#include "engine/open_media.h"
#include "engine/pending_media_hooks.h"
#include "engine/transport_fixture.h"
#include "support/temp_folder.h"
#include "video/mpv_library.h"
#include "video/video_engine.h"

namespace kestrel::test {
namespace {

class VideoLibraryTest : public TransportTest {
 protected:
  void SetUp() override {
    TransportTest::SetUp();
    StartLogger(logs_.path());
    // The loader keeps its answer, as the first test shows, so it is forgotten here to make each
    // test load afresh.
    video::ForgetVideoLibraryForTesting();
    // Error boxes are recorded instead of shown, and each one is answered Ok.
    SetMessageBoxHandlerForTesting([this](const MessageBoxRequest& request) {
      boxes_.push_back(request);
      return MessageResult::Ok;
    });
  }
  void TearDown() override {
    // The real search places are restored before the loader forgets its answer, so later tests
    // load the real libmpv.
    video::SetLibraryPlacesForTesting(video::LibraryPlacesOfThisProcess());
    video::ForgetVideoLibraryForTesting();
    StopLogger();
    TransportTest::TearDown();
  }

  // The log's lines of the library loader, without their time stamps.
  std::vector<std::string> LoaderLines() {
    // A log line is kept only if it has the "[MPV] " category. The text after those six characters
    // is what is compared.
    std::istringstream log(ReadWholeFile(LogPath()));
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) {
      const std::size_t category = line.find("[MPV] ");
      // The trailing carriage return of a CRLF line is dropped, so exact comparisons match.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (category != std::string::npos) lines.push_back(line.substr(category + 6));
    }
    return lines;
  }

  TempFolder logs_;
  TempFolder empty_lib_;
  std::vector<MessageBoxRequest> boxes_;
};

TEST_F(VideoLibraryTest, WithoutLibmpvEveryAttemptIsLoggedAndVideoIsRefusedWhileAudioPlays) {
  const std::string lib = empty_lib_.path().string();
  // Two names are tried in the test folder with their full path, then two bare names are handed to
  // dlopen's own search.
  video::SetLibraryPlacesForTesting({empty_lib_.path(), {"libmpv.so.2", "libmpv.so"},
                                     {"libkestrel-no-mpv.so.2", "libkestrel-no-mpv.so"}});
  ASSERT_TRUE(OpenMedia(ChirpFile("playing.mp3", 3)));

  const std::string clip = (temp_.path() / "film.mkv").string();
  std::ofstream(clip) << "not looked at";
  EXPECT_FALSE(OpenMedia(clip));

  const std::vector<std::string> lines = LoaderLines();
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "Trying dlopen: " + lib + "/libmpv.so.2");
  EXPECT_EQ(lines[1], "  -> file not present at this path");
  EXPECT_EQ(lines[2], "Trying dlopen: " + lib + "/libmpv.so");
  EXPECT_EQ(lines[3], "  -> file not present at this path");
  EXPECT_EQ(lines[4], "Trying dlopen (bare): libkestrel-no-mpv.so.2");
  // rfind(prefix, 0) == 0 is a starts-with test. The dlopen error text after the prefix varies.
  EXPECT_EQ(lines[5].rfind("  -> failed: ", 0), 0u) << lines[5];
  EXPECT_EQ(lines[6], "Trying dlopen (bare): libkestrel-no-mpv.so");
  EXPECT_EQ(lines[8].rfind("All load attempts failed. Last error: dlopen(\"libkestrel-no-mpv.so\") failed: ", 0), 0u)
      << lines[8];

  // The user is told why, with the technical detail; what played goes on playing.
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text.rfind("Cannot play video file:\nfilm.mkv\n\nThe video playback engine could not be loaded.", 0), 0u)
      << boxes_[0].text;
  EXPECT_NE(boxes_[0].text.find("(Technical detail: dlopen(\"libkestrel-no-mpv.so\") failed: "), std::string::npos);
  // Refusing the video leaves the chirp open and playing as audio.
  EXPECT_EQ(ThePlayerState().source_kind, SourceKind::kAudio);
  EXPECT_EQ(audio::IsActive(ThePlayerState().output_stream), audio::ActiveState::kPlaying);

  // The answer is kept: asking again tries nothing more.
  EXPECT_FALSE(IsVideoEngineAvailable());
  // Still nine loader lines, so the second question tried no dlopen at all.
  EXPECT_EQ(LoaderLines().size(), 9u);
}

TEST_F(VideoLibraryTest, ALibraryWithoutOneFunctionIsClosedAndVideoStaysUnavailable) {
  // A real shared object under the name libmpv.so.2: dlopen succeeds, but the lookup of
  // mpv_command_async fails.
  std::filesystem::copy_file(KESTREL_INCOMPLETE_MPV, empty_lib_.path() / "libmpv.so.2");
  video::SetLibraryPlacesForTesting({empty_lib_.path(), {"libmpv.so.2"}, {}});
  EXPECT_FALSE(video::LoadVideoLibrary());
  EXPECT_FALSE(video::IsVideoLibraryLoaded());
  EXPECT_EQ(video::VideoLibraryLoadError().rfind("dlsym(\"mpv_command_async\") failed: ", 0), 0u)
      << video::VideoLibraryLoadError();
  const std::vector<std::string> lines = LoaderLines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[1], "  -> loaded OK");
  EXPECT_EQ(lines[2], "Library loaded, resolving exports...");
  EXPECT_EQ(lines[3].rfind("dlsym(\"mpv_command_async\") failed: ", 0), 0u) << lines[3];
}

}  // namespace
}  // namespace kestrel::test
