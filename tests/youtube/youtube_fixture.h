#pragma once

// YouTube work against the stand-in yt-dlp (fake-yt-dlp beside this file, also first on PATH for
// the video engine's own use of it): fresh XDG folders per test, so the cache, the downloads
// folder and the updater's copy start empty, the stand-in's log of every argument vector, and a
// real M4A file the stand-in "downloads".
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "audio/ffmpeg_fixtures.h"
#include "storage/settings.h"
#include "storage/settings_path.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "youtube/json_scan.h"
#include "youtube/ytdlp_program.h"

namespace kestrel::test {

inline const std::filesystem::path& FakeYtdlp() {
  static const std::filesystem::path path = KESTREL_FAKE_YTDLP;
  return path;
}

// A 3-second AAC file in an M4A container, made once per process.
inline const std::filesystem::path& SourceAudio() {
  static TempFolder* folder = new TempFolder;
  static const std::filesystem::path file = [] {
    std::filesystem::path made = folder->path() / "source.m4a";
    if (!MakeChirpFile(made, {"-c:a", "aac", "-b:a", "64k"}, 3.0)) made.clear();
    return made;
  }();
  return file;
}

class YouTubeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(SourceAudio().empty()) << "ffmpeg could not make the M4A fixture";
    youtube::SetYtdlpPath(FakeYtdlp());
    youtube::SetYtdlpDeadlinesForTesting({});
    ResetSettingsPathForTesting();
    TheSettings() = Settings{};
  }
  void TearDown() override {
    youtube::ForgetYtdlpPathForTesting();
    youtube::SetYtdlpDeadlinesForTesting({});
    ResetSettingsPathForTesting();
  }

  // Every argument vector the stand-in was run with, in order.
  std::vector<std::vector<std::string>> Runs() const {
    std::vector<std::vector<std::string>> runs;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> words;
      for (std::string_view word : youtube::ArrayElements(line)) words.push_back(youtube::DecodeString(word));
      runs.push_back(std::move(words));
    }
    return runs;
  }

  std::filesystem::path CacheDir() const { return home_.path() / "cache" / "Kestrel" / "YouTubeCache"; }
  std::filesystem::path DownloadDir() const { return home_.path() / "Downloads" / "Kestrel" / "YouTube"; }

  TempFolder home_;
  std::filesystem::path log_ = home_.path() / "ytdlp-log.txt";
  ScopedEnv cache_{"XDG_CACHE_HOME", (home_.path() / "cache").c_str()};
  ScopedEnv data_{"XDG_DATA_HOME", (home_.path() / "data").c_str()};
  ScopedEnv config_{"XDG_CONFIG_HOME", (home_.path() / "config").c_str()};
  ScopedEnv kestrel_home_{"KESTREL_HOME", (home_.path() / "home").c_str()};
  ScopedEnv user_home_{"HOME", home_.path().c_str()};
  ScopedEnv user_dirs_{"XDG_CONFIG_DIRS", home_.path().c_str()};
  ScopedEnv fake_log_{"FAKE_YTDLP_LOG", log_.c_str()};
  ScopedEnv fake_audio_{"FAKE_YTDLP_AUDIO", SourceAudio().c_str()};
  ScopedEnv fake_mode_{"FAKE_YTDLP_MODE", nullptr};
  ScopedEnv fake_gate_{"FAKE_YTDLP_GATE", nullptr};
  ScopedEnv fake_total_{"FAKE_YTDLP_TOTAL", nullptr};
};

}  // namespace kestrel::test
