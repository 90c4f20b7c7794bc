#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/ffmpeg_fixtures.h"
#include "base/post_to_ui.h"
#include "base/ui_messages.h"
#include "support/temp_folder.h"
#include "video/video_engine.h"

namespace kestrel::test {

// A 3-second 320 × 240 MKV (H.264) with two audio tracks, "eng" untitled and "fra" titled
// "Commentary", and an SRT file of the same name beside it, as a user's downloads look.
inline std::filesystem::path MakeVideoClip(const std::filesystem::path& folder, const std::string& stem = "clip",
                                           double seconds = 3.0) {
  const std::string duration = std::to_string(seconds);
  const auto clip = folder / (stem + ".mkv");
  const bool made = RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=" + duration,
                               "-f", "lavfi", "-i", "sine=frequency=440:duration=" + duration,
                               "-f", "lavfi", "-i", "sine=frequency=660:duration=" + duration,
                               "-map", "0", "-map", "1", "-map", "2", "-c:v", "libx264", "-preset", "ultrafast",
                               "-pix_fmt", "yuv420p", "-c:a", "aac", "-metadata:s:a:0", "language=eng",
                               "-metadata:s:a:1", "language=fra", "-metadata:s:a:1", "title=Commentary",
                               clip.string()});
  EXPECT_TRUE(made) << clip;
  std::ofstream(folder / (stem + ".srt")) << "1\r\n00:00:00,000 --> 00:00:03,000\r\nHello\r\n\r\n";
  return clip;
}

// Waits for `condition`, at most `timeout_ms`, looking every 20 ms.
inline bool WaitFor(const std::function<bool()>& condition, int timeout_ms = 10000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The commands posted to the main window, as the window would receive them.
class PostedCommands {
 public:
  PostedCommands() {
    SetUiMessageSink([this](PostedMessage message) {
      if (message.message != kMsgCommand) return;
      std::lock_guard lock(mutex_);
      commands_.push_back({static_cast<int>(message.wparam & 0xFFFF), message.lparam});
    });
  }
  ~PostedCommands() { ClearUiMessageSink(); }

  std::vector<std::pair<int, std::int64_t>> Taken() {
    std::lock_guard lock(mutex_);
    return commands_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<int, std::int64_t>> commands_;
};

}  // namespace kestrel::test
