// YouTube start times, in one run on the same input:
//   cached  Enter on a cached item (PlayYouTube with its audio in the cache) to its first audio
//           (the heard position past 0), on the null device in real time (target: under 100 ms);
//   hybrid  Enter on an uncached item to 0.1 s of audio played, streaming through libmpv while
//           the stand-in yt-dlp (tests/youtube/fake-yt-dlp) serves a local file over HTTP and the
//           download into the cache runs beside it;
//   mpv     the mpv program with its ytdl hook pointed at the same stand-in, from process start
//           until it has played 0.1 s of the same address (--end=0.1) and exited.
// Target: hybrid no slower than mpv. Prints every round and the medians.
//
//   kestrel_youtube_bench --fake-ytdlp PATH [--rounds N]
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio.h"
#include "engine/open_media.h"
#include "engine/transport.h"
#include "net/fixture_http_server.h"
#include "support/wait_until.h"
#include "video/video_engine.h"
#include "youtube/audio_cache.h"
#include "youtube/play_youtube.h"
#include "youtube/ytdlp_program.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

int Run(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  std::vector<std::string> copy = words;
  for (std::string& word : copy) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 01, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 01, 0);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits on a condition, asked every millisecond so that the wait adds little to what is timed.
template <typename Condition>
bool WaitFor(Condition condition) {
  return kestrel::test::WaitUntil(condition, std::chrono::seconds(30), std::chrono::milliseconds(1));
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string fake;
  int rounds = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--fake-ytdlp") fake = argv[i + 1];
    if (name == "--rounds") rounds = std::atoi(argv[i + 1]);
  }
  if (fake.empty()) {
    std::fprintf(stderr, "usage: kestrel_youtube_bench --fake-ytdlp PATH [--rounds N]\n");
    return 2;
  }
  char folder_template[] = "/tmp/kestrel-youtube-bench-XXXXXX";
  const fs::path work = mkdtemp(folder_template);
  setenv("XDG_CACHE_HOME", (work / "cache").c_str(), 1);
  setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
  setenv("KESTREL_HOME", (work / "home").c_str(), 1);
  setenv("KESTREL_AUDIO", "null", 1);
  const fs::path source = work / "source.m4a";
  if (Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=8",
           "-ac", "2", "-c:a", "aac", "-b:a", "128k", source.string()}) != 0) {
    std::fprintf(stderr, "ffmpeg could not make the input\n");
    return 2;
  }
  std::ifstream in(source, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  kestrel::test::FixtureHttpServer server;
  server.Serve("/stream.m4a", kestrel::test::HttpResponse(200, bytes, "Content-Type: audio/mp4\r\n"));
  const std::string stream = "http://127.0.0.1:" + std::to_string(server.port()) + "/stream.m4a";
  setenv("FAKE_YTDLP_AUDIO", source.c_str(), 1);
  setenv("FAKE_YTDLP_STREAM", stream.c_str(), 1);
  const std::string script_opts = "ytdl_hook-ytdl_path=" + fake + ",ytdl_hook-try_ytdl_first=yes";

  kestrel::audio::SetNullDeviceSpeed(1);
  if (!kestrel::audio::InitOutput(1, 44100)) return 2;
  kestrel::youtube::SetYtdlpPath(fake);
  kestrel::video::SetOptionOverridesForTesting({{"vo", "null"}, {"script-opts", script_opts}});
  if (!kestrel::video::IsVideoEngineAvailable()) {
    std::fprintf(stderr, "libmpv is missing\n");
    return 2;
  }

  std::vector<double> cached, hybrid, mpv;
  std::printf("round  cached_ms  hybrid_ms  mpv_ms\n");
  for (int round = 0; round < rounds; ++round) {
    const std::string cached_id = "cached" + std::to_string(round);
    fs::copy_file(source, kestrel::youtube::CacheFolder() / ("yt-" + cached_id + ".m4a"));
    kestrel::youtube::WriteMarker(cached_id);  // chapters known: no refresh runs beside it
    auto start = Clock::now();
    if (!kestrel::youtube::PlayYouTube(cached_id) ||
        !WaitFor([] { return kestrel::CurrentPositionSeconds() > 0.0; })) {
      std::fprintf(stderr, "the cached item did not play\n");
      return 2;
    }
    cached.push_back(Since(start) * 1000);
    kestrel::CloseMedia();

    const std::string hybrid_id = "hybrid" + std::to_string(round);
    start = Clock::now();
    if (!kestrel::youtube::PlayYouTube(hybrid_id) ||
        !WaitFor([] { return kestrel::video::PositionSeconds() >= 0.1; })) {
      std::fprintf(stderr, "the hybrid stream did not play\n");
      return 2;
    }
    hybrid.push_back(Since(start) * 1000);
    kestrel::CloseMedia();
    if (!WaitFor([&] { return !kestrel::youtube::DownloadRunning(hybrid_id); })) {
      std::fprintf(stderr, "the hybrid download did not end\n");
      return 2;
    }

    start = Clock::now();
    if (Run({"mpv", "--no-config", "--no-video", "--vo=null", "--ao=null", "--end=0.1", "--ytdl=yes",
             "--script-opts=" + script_opts, "https://www.youtube.com/watch?v=mpv" + std::to_string(round)}) != 0) {
      std::fprintf(stderr, "mpv did not play\n");
      return 2;
    }
    mpv.push_back(Since(start) * 1000);
    std::printf("%5d  %9.1f  %9.1f  %6.1f\n", round + 1, cached.back(), hybrid.back(), mpv.back());
  }
  kestrel::video::ShutdownVideoEngine();
  kestrel::audio::FreeOutput();
  fs::remove_all(work);
  const double ratio = Median(hybrid) / Median(mpv);
  std::printf("\nmedian  cached %.1f ms (target < 100 ms: %s)\n", Median(cached), Median(cached) < 100 ? "met" : "NOT MET");
  std::printf("median  hybrid %.1f ms, mpv %.1f ms, ratio %.2f (target <= 1.0: %s)\n", Median(hybrid), Median(mpv),
              ratio, ratio <= 1.0 ? "met" : "NOT MET");
  return Median(cached) < 100 && ratio <= 1.0 ? 0 : 1;
}
