// The libraries under the audio layer write their warnings and errors to the log, never to the
// terminal the player was started from.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "audio/audio.h"
#include "audio/ffmpeg_fixtures.h"
#include "audio/file_sources.h"
#include "audio/library_logs.h"
#include "diag/logger.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace kestrel::audio {
namespace {

class LibraryLogsTest : public ::testing::Test {
 protected:
  void SetUp() override { StartLogger(folder_.path()); }
  void TearDown() override { StopLogger(); }

  // What `action` writes to this process's standard error.
  std::string StandardErrorOf(const std::function<void()>& action) {
    const auto capture = folder_.path() / "stderr.txt";
    std::fflush(stderr);
    const int saved = dup(2);
    const int file = open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, 2);
    close(file);
    action();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    return test::ReadWholeFile(capture);
  }

  std::string Log() const { return test::ReadWholeFile(LogPath()); }

  test::TempFolder folder_;
};

// Two MP3 files run together: FFmpeg warns that the length is only estimated.
TEST_F(LibraryLogsTest, FfmpegWarningsGoToTheLog) {
  const auto half = folder_.path() / "half.mp3";
  ASSERT_TRUE(test::MakeChirpFile(half, {"-c:a", "libmp3lame"}, 1.0));
  const std::string bytes = test::ReadWholeFile(half);
  const auto joined = folder_.path() / "joined.mp3";
  std::ofstream(joined, std::ios::binary) << bytes << bytes;

  const std::string terminal = StandardErrorOf([&] { EXPECT_NE(OpenFileSource(joined.string()), nullptr); });
  EXPECT_EQ(terminal, "");
  EXPECT_NE(Log().find("[FFMPEG] [mp3 @ "), std::string::npos) << Log();
  EXPECT_NE(Log().find("invalid concatenated file detected"), std::string::npos) << Log();
}

// SDL's ALSA driver on a device ALSA does not know: ALSA explains why it cannot open it.
TEST_F(LibraryLogsTest, AlsaErrorsUnderSdlGoToTheLog) {
  test::ScopedEnv no_null_devices("KESTREL_AUDIO", nullptr);
  test::ScopedEnv alsa("SDL_AUDIODRIVER", "alsa");
  test::ScopedEnv device("AUDIODEV", "kestrel-no-such-device");
  const std::string terminal = StandardErrorOf([] {
    if (InitOutput(1, 44100)) FreeOutput();
  });
  EXPECT_EQ(terminal, "");
  EXPECT_NE(Log().find("[ALSA] "), std::string::npos) << Log();
  EXPECT_NE(Log().find("kestrel-no-such-device"), std::string::npos) << Log();
}

TEST_F(LibraryLogsTest, ALineSaidOverAndOverIsWrittenOnceWithItsCount) {
  RouteLibraryLogs();
  StandardErrorOf([] {
    for (int i = 0; i < 500; ++i) av_log(nullptr, AV_LOG_ERROR, "Header missing\n");
    av_log(nullptr, AV_LOG_WARNING, "something else\n");
    av_log(nullptr, AV_LOG_INFO, "not worth a line\n");
  });
  const std::string log = Log();
  EXPECT_NE(log.find("[FFMPEG] Header missing\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Header missing", log.find("Header missing") + 1), std::string::npos) << log;
  EXPECT_NE(log.find("[FFMPEG] (the line before came 499 more times)\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[FFMPEG] something else\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("not worth a line"), std::string::npos) << log;
}

}  // namespace
}  // namespace kestrel::audio
